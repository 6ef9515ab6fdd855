#include "bench/ChildRun.h"

#include "bench/Machine.h"
#include "db/DbEngine.h"
#include "db/postgres/PgLink.h"

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace {

const char* const kChildOption = "--child";

// A memory figure of this process in KiB, from /proc/self/status: "VmRSS:"
// (resident now) or "VmHWM:" (the high-water mark of resident memory). Unlike
// getrusage's ru_maxrss, which keeps the parent's high-water mark across
// fork and exec, both count this program only.
long long ResidentKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(field.size()));
    }
    throw std::runtime_error("no " + field + " in /proc/self/status");
}

// Reads the lines ChildMain prints: "seconds X", "events X", "progress X", "check X", "start_kib N",
// "peak_kib N", "cache_kib N", "round_trips N", "counts N N N N N".
Sample ParseReport(const std::string& report)
{
    Sample sample;
    int fields = 0;
    std::istringstream lines(report);
    for (std::string key; lines >> key;) {
        if (key == "seconds")
            lines >> sample.seconds;
        else if (key == "events")
            lines >> sample.eventSeconds;
        else if (key == "progress")
            lines >> sample.progressSeconds;
        else if (key == "check")
            lines >> sample.checkSeconds;
        else if (key == "start_kib")
            lines >> sample.startKiB;
        else if (key == "peak_kib")
            lines >> sample.peakKiB;
        else if (key == "cache_kib")
            lines >> sample.cacheKiB;
        else if (key == "round_trips")
            lines >> sample.roundTrips;
        else if (key == "counts")
            for (long long& count : sample.counts) lines >> count;
        else
            throw std::runtime_error("unexpected report from a child run: " + report);
        ++fields;
    }
    if (fields != 8 || !lines.eof()) throw std::runtime_error("incomplete report from a child run: " + report);
    return sample;
}

}  // namespace

Sample RunInChild(Way way, const std::string& dictionaryFile)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {kChildOption, WayName(way), QString::fromStdString(dictionaryFile)});
    if (!child.waitForStarted(-1) || !child.waitForFinished(-1))
        throw std::runtime_error("cannot run " + QCoreApplication::applicationFilePath().toStdString());
    const std::string errors = child.readAllStandardError().toStdString();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error(std::string("the ") + WayCaption(way) + " failed: " + errors);
    Sample sample = ParseReport(child.readAllStandardOutput().toStdString());
    sample.loadAverage = LoadAverage();
    return sample;
}

int ChildMain(const std::string& wayName, const std::string& dictionaryFile)
{
    const std::optional<Way> way = WayNamed(wayName);
    if (!way) {
        std::cerr << "unknown way '" << wayName << "'\n";
        return 2;
    }
    try {
        // The window's event loop has long been running when Fix is pressed:
        // the event dispatcher is made here, before the clock starts.
        QCoreApplication::processEvents();
        const long long startKiB = ResidentKiB("VmRSS:");
        const long long tripsBefore = ServerRoundTrips();
        const auto begin = std::chrono::steady_clock::now();
        const WayOutcome outcome = RepairWay(*way, dictionaryFile);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
        const long long peakKiB = ResidentKiB("VmHWM:");
        const long long trips = ServerRoundTrips() - tripsBefore;

        std::cout << "seconds " << elapsed.count() << "\nevents " << outcome.eventSeconds << "\nprogress "
                  << outcome.progressSeconds << "\ncheck " << outcome.checkSeconds << "\nstart_kib " << startKiB
                  << "\npeak_kib " << peakKiB << "\ncache_kib " << PageCachePeakKiB() << "\nround_trips " << trips
                  << "\ncounts";
        for (long long count : outcome.counts) std::cout << ' ' << count;
        std::cout << std::endl;
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}

bool IsChildCommand(int argc, char** argv) { return argc == 4 && std::string_view(argv[1]) == kChildOption; }
