// The test run's shared PostgreSQL cluster, for ctest's fixture:
//
//   tolvane_test_cluster start FILE   starts a cluster in a fresh temporary
//                                     folder and writes its address to FILE
//   tolvane_test_cluster stop FILE    stops that cluster and removes its folder
//   tolvane_test_cluster free-port    prints a port on 127.0.0.1 that nothing
//                                     listens on, for a test that starts a
//                                     server of its own
//
// A start first stops whatever cluster FILE still names (one left by a test
// run that was killed before its end).
#include "support/cluster/ThrowawayCluster.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

void Stop(const std::string& file)
{
    if (!fs::exists(file)) return;
    const ClusterAddress address = ReadClusterAddress(file);
    try {
        StopCluster(address);
    } catch (const std::exception& error) {
        std::cerr << error.what() << " (taken as already stopped)\n";
    }
    std::error_code ignored;
    fs::remove_all(address.socketFolder, ignored);
    fs::remove(file);
}

void Start(const std::string& file)
{
    Stop(file);
    const std::string folder = MakeClusterFolder();
    try {
        const ClusterAddress address = StartCluster(folder);
        std::ofstream(file) << ClusterAddressText(address);
        // It holds the superuser's password: for this user's eyes only.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        std::cout << "Cluster on port " << address.port << " in " << folder << "\n";
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        throw;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc >= 2 ? argv[1] : "";
    const bool understood = command == "free-port" ? argc == 2 : (command == "start" || command == "stop") && argc == 3;
    if (!understood) {
        std::cerr << "usage: tolvane_test_cluster start|stop FILE\n       tolvane_test_cluster free-port\n";
        return 2;
    }
    try {
        if (command == "free-port") {
            std::cout << FreeLocalPort() << "\n";
        } else if (command == "start") {
            Start(argv[2]);
        } else {
            Stop(argv[2]);
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
