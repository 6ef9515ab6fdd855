/*
 * Builds a one-line description of the machine and reads its load from Linux's /proc and /etc
 * files, where an unreadable file gives an empty part or 0 instead of an error.
 */
#include "bench/Machine.h"

#include <fstream>
#include <thread>

namespace {

// The value of the first "model name" line of /proc/cpuinfo.
std::string ProcessorModel()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) != 0) continue;
        const std::size_t colon = line.find(':');
        const std::size_t start = line.find_first_not_of(' ', colon + 1);
        // "model name : AMD EPYC" gives "AMD EPYC". Without a colon the search above starts at 0,
        // as npos + 1 wraps, so that case is caught here.
        return colon == std::string::npos || start == std::string::npos ? std::string() : line.substr(start);
    }
    return {};
}

std::string DebianVersion()
{
    std::ifstream version("/etc/debian_version");
    std::string text;
    std::getline(version, text);
    return text;
}

}  // namespace

std::string DescribeMachine()
{
    std::string text = std::to_string(std::thread::hardware_concurrency()) + " processors";
    if (const std::string model = ProcessorModel(); !model.empty()) text += ", " + model;
    if (const std::string debian = DebianVersion(); !debian.empty()) text += ", Debian " + debian;
    return text;
}

double LoadAverage()
{
    std::ifstream loadavg("/proc/loadavg");
    double load = 0;
    loadavg >> load;
    return load;
}
