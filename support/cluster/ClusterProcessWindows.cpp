// On Windows a test program does not start a cluster: the server's programs
// are Linux programs. It uses the one the test run started on Linux
// (TOLVANE_TEST_CLUSTER), reached over TCP.
#include "support/cluster/ThrowawayCluster.h"

#include <windows.h>

#include <random>
#include <stdexcept>

namespace {

[[noreturn]] void LinuxOnly(const char* what)
{
    throw std::runtime_error(std::string(what) +
                             " needs Linux: a Windows test program uses the cluster named by TOLVANE_TEST_CLUSTER.");
}

}  // namespace

ThrowawayCluster::ThrowawayCluster(const std::string&) { LinuxOnly("Starting a PostgreSQL cluster"); }

ThrowawayCluster::~ThrowawayCluster() = default;

// Wine hands out the same few process ids again and again, and the shared
// cluster keeps its databases for the whole test run: a random part keeps
// the names of two programs apart.
std::string ThrowawayCluster::ProgramTag()
{
    static const std::string tag =
        "w" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(std::random_device{}() % 1000000);
    return tag;
}

void ThrowawayCluster::RunClientProgram(const std::string&, const std::vector<std::string>&) const
{
    LinuxOnly("Running the server's client programs");
}

std::string MakeClusterFolder() { LinuxOnly("A cluster's folder"); }
ClusterAddress StartCluster(const std::string&, const std::string&) { LinuxOnly("Starting a PostgreSQL cluster"); }
void StopCluster(const ClusterAddress&) { LinuxOnly("Stopping a PostgreSQL cluster"); }
