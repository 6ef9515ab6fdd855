#include "bench/RepairWays.h"

#include "bench/EngineAlone.h"
#include "bench/SetBasedRepair.h"
#include "db/TDbConnection.h"
#include "practice/PracticeLogin.h"
#include "repair/PendingEvents.h"
#include "repair/ProgressPace.h"
#include "repair/ProgressText.h"
#include "repair/RepairRun.h"

#include <chrono>
#include <stdexcept>

namespace {

const struct {
    Way way;
    const char* name;
    const char* caption;
} kWayNames[] = {
    {Way::Run, "run", "repair run"},
    {Way::RunQuiet, "run-quiet", "run, no event processing"},
    {Way::RunUnchecked, "run-unchecked", "run, no structure check"},
    {Way::SetBased, "sql", "set-based SQL"},
    {Way::EngineAlone, "engine", "engine alone"},
};

// Every option ticked; the count lines kept as numbers; pending events
// processed after every row the way the window does (repair/PendingEvents.h),
// and the progress followed as the window follows it (at most ten texts a
// second; only the painting is left out), the time each takes summed up; or
// neither at all.
class BenchFrontEnd : public RepairFrontEnd {
public:
    explicit BenchFrontEnd(bool asTheWindow) : FProcessEvents(asTheWindow) {}

    bool IsTicked(RepairStep) override { return true; }

    void WriteStatusLine(RepairStep, const std::string& text) override
    {
        if (FLines == FCounts.size()) throw std::logic_error("the run wrote more than five count lines");
        FCounts[FLines++] = std::stoll(text);
    }

    void ProcessPendingMessages() override
    {
        if (!FProcessEvents) return;
        const auto begin = std::chrono::steady_clock::now();
        FEvents.Process();
        FEventTime += std::chrono::steady_clock::now() - begin;
    }

    bool ShowsProgress() override { return FProcessEvents; }

    void PassProgressed(const PassProgress& progress) override
    {
        const auto begin = std::chrono::steady_clock::now();
        if (FPace.Due(progress)) FProgressText = ProgressText(progress);
        FProgressTime += std::chrono::steady_clock::now() - begin;
    }

    void StructureChecked(const StructureOutcome& outcome) override { FCheckSeconds = outcome.seconds; }

    WayOutcome Outcome() const
    {
        if (FLines != FCounts.size())
            throw std::logic_error("the run wrote " + std::to_string(FLines) + " count lines, not five");
        return {FCounts, FEventTime.count(), FProgressTime.count(), FCheckSeconds};
    }

private:
    bool FProcessEvents;
    PendingEvents FEvents;
    ProgressPace FPace{std::chrono::milliseconds(100)};  // the window's pace (ui/ProgressArea.cpp)
    std::string FProgressText;
    std::chrono::duration<double> FProgressTime{};
    LineCounts FCounts{};
    std::size_t FLines = 0;
    std::chrono::duration<double> FEventTime{};
    double FCheckSeconds = 0;
};

// The main window's connection, set up as the window sets it up. The
// benchmark's practices define no users, so no password is read: the secret
// store is no part of what is measured.
void SetUpDatapath(TDbConnection& datapath, const std::string& dictionaryPath)
{
    SetUpPracticeLogin(datapath);
    datapath.SetConnectPath(dictionaryPath);
}

WayOutcome RunRepairRun(const std::string& dictionaryPath, bool processEvents, bool checked = true)
{
    TDbConnection datapath("datapath");
    SetUpDatapath(datapath, dictionaryPath);
    BenchFrontEnd frontEnd(processEvents);
    RepairRun run(datapath);
    if (!checked) run.SetStructureCheck(std::nullopt);
    run.Execute(frontEnd, RepairMode::Commit);
    return frontEnd.Outcome();
}

}  // namespace

const char* WayName(Way way)
{
    for (const auto& entry : kWayNames)
        if (entry.way == way) return entry.name;
    return "?";
}

const char* WayCaption(Way way)
{
    for (const auto& entry : kWayNames)
        if (entry.way == way) return entry.caption;
    return "?";
}

std::optional<Way> WayNamed(std::string_view name)
{
    for (const auto& entry : kWayNames)
        if (name == entry.name) return entry.way;
    return std::nullopt;
}

WayOutcome RepairWay(Way way, const std::string& dictionaryPath)
{
    switch (way) {
    case Way::Run: return RunRepairRun(dictionaryPath, true);
    case Way::RunQuiet: return RunRepairRun(dictionaryPath, false);
    case Way::RunUnchecked: return RunRepairRun(dictionaryPath, true, false);
    case Way::SetBased: {
        TDbConnection connection("datapath");
        SetUpDatapath(connection, dictionaryPath);
        return {RunSetBasedRepair(connection), 0};
    }
    case Way::EngineAlone: return {RunEngineAlone(dictionaryPath), 0};
    }
    throw std::logic_error("unknown way");
}
