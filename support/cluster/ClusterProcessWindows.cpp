// On Windows a test program does not start a cluster: the server's programs
// are Linux programs. It uses the one the test run started on Linux
// (TOLVANE_TEST_CLUSTER), reached over TCP.
#include "support/cluster/ThrowawayCluster.h"

#include <windows.h>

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

std::string ThrowawayCluster::ProgramTag() { return "w" + std::to_string(GetCurrentProcessId()); }

void ThrowawayCluster::RunClientProgram(const std::string&, const std::vector<std::string>&) const
{
    LinuxOnly("Running the server's client programs");
}

std::string MakeClusterFolder() { LinuxOnly("A cluster's folder"); }
ClusterAddress StartCluster(const std::string&, const std::string&) { LinuxOnly("Starting a PostgreSQL cluster"); }
void StopCluster(const ClusterAddress&) { LinuxOnly("Stopping a PostgreSQL cluster"); }
int FreeLocalPort() { LinuxOnly("A free port"); }
