// The ways of repairing a practice that the benchmark compares, each run on
// its own fresh copy of the practice:
//   run        the repair run with every option ticked, through the same code
//              the window uses, processing pending events after every row and
//              following the progress as the window does;
//   run-quiet  the same run with a front end that does neither, which tells
//              what they cost;
//   run-unchecked  the run without the structure check of the practice,
//              which tells what the check costs;
//   sql        the same repairs written by hand as set-based SQL on the same
//              engine, through the same database layer;
//   engine     the same set-based SQL straight on the engine, without the
//              database layer (EngineAlone.h).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

enum class Way { Run, RunQuiet, RunUnchecked, SetBased, EngineAlone };

inline constexpr Way kWays[] = {Way::Run, Way::RunQuiet, Way::RunUnchecked, Way::SetBased, Way::EngineAlone};

const char* WayName(Way way);     // as the child process is told: "run", "run-quiet", "sql", "engine"...
const char* WayCaption(Way way);  // as the report shows it
std::optional<Way> WayNamed(std::string_view name);

// The five counts in the order of the run's status lines: cases, procedure
// codes, claims, insurance carriers, providers.
using LineCounts = std::array<long long, 5>;

struct WayOutcome {
    LineCounts counts{};
    double eventSeconds = 0;     // spent processing pending events between rows
    double progressSeconds = 0;  // spent following the progress as the window does
    double checkSeconds = 0;     // the structure check of the practice took, beside the run
};

// Repairs the practice whose data dictionary is at `dictionaryPath`, every
// kind of orphan. Needs a QCoreApplication alive.
WayOutcome RepairWay(Way way, const std::string& dictionaryPath);
