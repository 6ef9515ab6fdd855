#include "repair/RepairRun.h"

#include "db/TDbConnection.h"
#include "repair/CaseChartRepair.h"
#include "repair/ClaimRepair.h"
#include "repair/CodeRepair.h"
#include "repair/PassTransaction.h"
#include "repair/PlaceholderBuffer.h"
#include "repair/PracticeCopy.h"
#include "repair/RehearsalRights.h"
#include "repair/RepairTexts.h"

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
    // A copy of the practice, when the front end asks for one, before the
    // first step of a run that commits.
    std::function<void()> copyFirst;
    if (mode == RepairMode::Commit) copyFirst = [&] { CopyPracticeBeforeRepair(FDatapath, outerFrontEnd); };
    RunTransaction run(FDatapath, mode, copyFirst);
    // A front end that lists the placeholders gets them through the buffer,
    // once their pass has committed; one that does not is asked directly.
    PlaceholderBuffer buffer(outerFrontEnd);
    RepairFrontEnd& frontEnd = outerFrontEnd.ListsPlaceholders() ? buffer : outerFrontEnd;

    // Runs one pass when its option is ticked, all or nothing; returns its count.
    auto atomically = [&](RepairStep step, auto&& pass) -> int {
        run.EndIfLinkLost();  // a step kept as its link went is the run's last
        if (!frontEnd.IsTicked(step)) {
            outerFrontEnd.StepEnded({step, false, 0});
            return 0;
        }
        PassTransaction transaction(run, FDatapath);
        transaction.Begin();
        const int count = pass();
        transaction.Commit();
        buffer.Release();
        outerFrontEnd.StepEnded({step, true, count});
        return count;
    };

    const int cases = atomically(RepairStep::Cases, [&] { return FPasses->cases.RunCases(frontEnd); });
    WriteLine(frontEnd, RepairStep::Cases, cases, kCasesLine);

    atomically(RepairStep::Charts, [&] { return FPasses->cases.RunCharts(frontEnd); });

    const int procedures =
        atomically(RepairStep::ProcedureCodes, [&] { return FPasses->codes.RunProcedures(frontEnd); });
    WriteLine(frontEnd, RepairStep::ProcedureCodes, procedures, kProceduresLine);

    const int claims = atomically(RepairStep::Claims, [&] { return FPasses->claims.Run(frontEnd); });
    WriteLine(frontEnd, RepairStep::Claims, claims, kClaimsLine);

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
        buffer.Release();
        outerFrontEnd.StepEnded({RepairStep::Insurance, searched, carriers});
    }
    WriteLine(frontEnd, RepairStep::Insurance, carriers, kInsuranceLine);

    const int providers = atomically(RepairStep::Providers, [&] { return FPasses->codes.RunProviders(frontEnd); });
    WriteLine(frontEnd, RepairStep::Providers, providers, kProvidersLine);

    run.Finish();
}
