#include "repair/RepairRun.h"

#include "db/DbError.h"
#include "db/TDbConnection.h"
#include "repair/CaseChartRepair.h"
#include "repair/ClaimRepair.h"
#include "repair/CodeRepair.h"
#include "repair/DamagedPractice.h"
#include "repair/HeldNotices.h"
#include "repair/PassTransaction.h"
#include "repair/PracticeCopy.h"
#include "repair/RehearsalRights.h"
#include "repair/RepairTexts.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string>

namespace {

// While the run lasts, the front end is told how long the server keeps it
// waiting. A front end that fails to show it leaves the wait unshown: the
// link is in the middle of an answer.
class ServerWaitsShown {
public:
    ServerWaitsShown(TDbConnection& connection, RepairFrontEnd& frontEnd) : FConnection(connection)
    {
        connection.SetServerWaitObserver([&frontEnd](int seconds) {
            try {
                frontEnd.WaitingForServer(seconds);
            } catch (const std::exception&) {
                // The wait goes on, shown or not.
            }
        });
    }
    ~ServerWaitsShown() { FConnection.SetServerWaitObserver({}); }
    ServerWaitsShown(const ServerWaitsShown&) = delete;
    ServerWaitsShown& operator=(const ServerWaitsShown&) = delete;

private:
    TDbConnection& FConnection;
};

void WriteLine(RepairFrontEnd& frontEnd, RepairStep step, int count, const char* text)
{
    frontEnd.WriteStatusLine(step, std::to_string(count) + text);
}

bool Holds(const std::vector<RepairStep>& steps, RepairStep step)
{
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

}  // namespace

struct RepairRun::Passes {
    explicit Passes(TDbConnection& datapath) : cases(datapath), claims(datapath), codes(datapath) {}
    CaseChartRepair cases;
    ClaimRepair claims;
    CodeRepair codes;
};

RepairRun::RepairRun(TDbConnection& datapath) : FDatapath(datapath), FPasses(std::make_unique<Passes>(datapath)) {}

RepairRun::~RepairRun() = default;

void RepairRun::Execute(RepairFrontEnd& outerFrontEnd, RepairMode mode)
{
    if (mode == RepairMode::DryRun) RequireRehearsalRights(FDatapath, outerFrontEnd);
    // Also while a run that failed is rolled back.
    const ServerWaitsShown waits(FDatapath, outerFrontEnd);
    // A copy of the practice, when the front end asks for one, once the run
    // holds the repair lock and before the first step of a run that commits.
    std::function<void()> copyFirst;
    if (mode == RepairMode::Commit) copyFirst = [&] { CopyPracticeBeforeRepair(FDatapath, outerFrontEnd); };
    RunStructureCheck check(FDatapath, FCheckDepth);
    RunTransaction run(FDatapath, mode, check, copyFirst);
    // What the run tells of each step waits until the run stands by it; the
    // placeholders are built only for a front end that lists them.
    HeldNotices notices(outerFrontEnd);
    RepairFrontEnd& passFrontEnd = outerFrontEnd.ListsPlaceholders() ? notices : outerFrontEnd;
    // The thorough check is asked for its own sake: it runs even when no step does.
    if (FCheckDepth == DbCheckDepth::Thorough) check.Start();
    try {
        RunSteps(run, notices, passFrontEnd);
        run.Settle(true);
    } catch (const std::exception& error) {
        EndAfterError(error, run, notices);
        throw;
    }
    notices.Release();
    ReportStructure(check, run, outerFrontEnd);
    run.Finish();
}

void RepairRun::RunSteps(RunTransaction& run, HeldNotices& notices, RepairFrontEnd& frontEnd)
{
    // Runs one pass when its option is ticked, all or nothing; returns its count.
    auto atomically = [&](RepairStep step, auto&& pass) -> int {
        run.EndIfLinkLost();  // a step kept as its link went is the run's last
        if (!frontEnd.IsTicked(step)) {
            notices.StepEnded({step, false, 0});
            return 0;
        }
        PassTransaction transaction(run, FDatapath);
        transaction.Begin();
        const int count = pass();
        transaction.Commit();
        run.PassCompleted(step);
        notices.StepEnded({step, true, count});
        return count;
    };
    // After each step: what the run may stand by goes to the front end.
    auto settle = [&] {
        if (run.Settle(false)) notices.Release();
    };

    const int cases = atomically(RepairStep::Cases, [&] { return FPasses->cases.RunCases(frontEnd); });
    WriteLine(notices, RepairStep::Cases, cases, kCasesLine);
    settle();

    atomically(RepairStep::Charts, [&] { return FPasses->cases.RunCharts(frontEnd); });
    settle();

    const int procedures =
        atomically(RepairStep::ProcedureCodes, [&] { return FPasses->codes.RunProcedures(frontEnd); });
    WriteLine(notices, RepairStep::ProcedureCodes, procedures, kProceduresLine);
    settle();

    const int claims = atomically(RepairStep::Claims, [&] { return FPasses->claims.Run(frontEnd); });
    WriteLine(notices, RepairStep::Claims, claims, kClaimsLine);
    settle();

    // The insurance option is read before each of its three searches, so its
    // transaction begins with the first search that runs.
    int carriers = 0;
    run.EndIfLinkLost();
    {
        PassTransaction transaction(run, FDatapath);
        bool searched = false;
        carriers = FPasses->codes.RunInsurance(frontEnd, [&] {
            transaction.Begin();
            searched = true;
        });
        transaction.Commit();
        if (searched) run.PassCompleted(RepairStep::Insurance);
        notices.StepEnded({RepairStep::Insurance, searched, carriers});
    }
    WriteLine(notices, RepairStep::Insurance, carriers, kInsuranceLine);
    settle();

    const int providers = atomically(RepairStep::Providers, [&] { return FPasses->codes.RunProviders(frontEnd); });
    WriteLine(notices, RepairStep::Providers, providers, kProvidersLine);
}

// The pass that failed has been rolled back. Damage the check finds, or the
// engine met, is told as such; any other error leaves the passes completed
// before it committed, as they would have been without the check.
void RepairRun::EndAfterError(const std::exception& error, RunTransaction& run, HeldNotices& notices)
{
    if (dynamic_cast<const DamagedPracticeError*>(&error)) return;
    try {
        run.Settle(true);
    } catch (const DamagedPracticeError&) {
        throw;
    } catch (const std::exception&) {
        return;  // the passes held are lost with the error that ended them (a full disk)
    }
    notices.Release();
    const auto* met = dynamic_cast<const DbError*>(&error);
    if (!met || met->kind() != DbErrorKind::Damage) return;
    const DbDamage damage = DamageMet(*met);
    throw DamagedPracticeError(DamagedPracticeMessage(FDatapath.ConnectPath(), damage, run.Committed()), damage);
}

// Damage a step met after the check had found none there: what a check finds
// now (in what the run reads or writes first: a step may also touch a table
// of no step's, as the upgrade of an older file's character columns does),
// or else the engine's own words.
DbDamage RepairRun::DamageMet(const DbError& error)
{
    try {
        const std::vector<DbDamage> found = FDatapath.CheckStructure();
        for (const DbDamage& damage : found)
            if (StopsTheRun(damage)) return damage;
        if (!found.empty()) return found.front();
    } catch (const DbError&) {
        // The engine's words below are all there is to tell.
    }
    return {DbDamagedPart::File, "", "", "", {error.what()}};
}

// The damage the run went on beside: a sequence that a step of this run
// mended is no longer damaged.
void RepairRun::ReportStructure(RunStructureCheck& check, const RunTransaction& run, RepairFrontEnd& frontEnd)
{
    if (!check.Started()) return;
    StructureOutcome outcome{check.Seconds(), FCheckDepth == DbCheckDepth::Thorough, {}};
    for (const DbDamage& damage : check.DamageElsewhere()) {
        const RepairStep* mending = StepMending(damage);
        if (mending && Holds(run.Committed(), *mending)) continue;
        outcome.elsewhere.push_back({damage, DamageElsewhereMessage(FDatapath.ConnectPath(), damage)});
    }
    frontEnd.StructureChecked(outcome);
}
