#include "tests/support/NetworkNamespace.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

const char* const kIp = "/usr/sbin/ip";  // Debian's iproute2

void Ip(const std::string& arguments)
{
    const std::string command = std::string(kIp) + " " + arguments + " 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

}  // namespace

bool NetworkNamespace::Available(std::string* whyNot)
{
    std::string reason;
    if (geteuid() != 0)
        reason = "a network namespace needs root";
    else if (!std::filesystem::exists(kIp))
        reason = std::string(kIp) + " is missing (iproute2)";
    if (whyNot) *whyNot = reason;
    return reason.empty();
}

// The subnet 10.213.X.Y/30 of this process: its id spread over X and Y, so
// that test programs running side by side never share one.
NetworkNamespace::NetworkNamespace()
{
    const unsigned id = static_cast<unsigned>(getpid());
    const std::string tag = std::to_string(id);
    FName = "tolvane-test-" + tag;
    FHostEnd = "tvh" + tag;
    FWorkstationEnd = "tvw" + tag;
    const std::string net = "10.213." + std::to_string((id >> 6) & 255) + ".";
    const unsigned base = (id & 63) * 4;
    FHostAddress = net + std::to_string(base + 1);
    FWorkstationAddress = net + std::to_string(base + 2);

    Ip("netns add " + FName);
    Ip("link add " + FHostEnd + " type veth peer name " + FWorkstationEnd);
    Ip("link set " + FWorkstationEnd + " netns " + FName);
    Ip("addr add " + FHostAddress + "/30 dev " + FHostEnd);
    Ip("link set " + FHostEnd + " up");
    Ip("-n " + FName + " addr add " + FWorkstationAddress + "/30 dev " + FWorkstationEnd);
    Ip("-n " + FName + " link set " + FWorkstationEnd + " up");
    Ip("-n " + FName + " link set lo up");
}

NetworkNamespace::~NetworkNamespace()
{
    // The veth pair goes with its host end.
    std::system((std::string(kIp) + " link del " + FHostEnd + " >/dev/null 2>&1").c_str());
    std::system((std::string(kIp) + " netns del " + FName + " >/dev/null 2>&1").c_str());
}

QStringList NetworkNamespace::Command(const QStringList& programAndArguments) const
{
    return QStringList{kIp, "netns", "exec", QString::fromStdString(FName)} + programAndArguments;
}

// Each side drops what it would send to the other: nothing passes, and
// neither side is told (no reset, no unreachable), as with a pulled cable.
void NetworkNamespace::Cut()
{
    Ip("-n " + FName + " route add blackhole " + FHostAddress + "/32");
    Ip("route add blackhole " + FWorkstationAddress + "/32");
}

void NetworkNamespace::Mend()
{
    Ip("-n " + FName + " route del blackhole " + FHostAddress + "/32");
    Ip("route del blackhole " + FWorkstationAddress + "/32");
}
