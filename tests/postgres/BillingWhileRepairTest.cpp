// A repair of a server practice while another workstation goes on billing
// there: the steps take no table lock, so the workstation's statements run
// in the middle of every step; its rows are all kept, and the repair finds
// and inserts exactly what it does on a quiet server.
#include "db/TDbQuery.h"
#include "demo/DemoPractice.h"
#include "demo/PracticeSchema.h"
#include "repair/PlaceholderTables.h"
#include "support/billing/BillingClient.h"
#include "tests/postgres/ServerFixture.h"
#include "tests/repair/RepairFixture.h"

#include <algorithm>

namespace {

const int kTransactions = 4000;
const std::uint64_t kSeed = 5;
const std::set<RepairStep> kAllSteps = {RepairStep::Cases,  RepairStep::Charts,    RepairStep::ProcedureCodes,
                                        RepairStep::Claims, RepairStep::Insurance, RepairStep::Providers};

BillingServer ServerOf(const std::string& database)
{
    return {TestCluster().ClientHost(), std::to_string(TestCluster().Port()), database, ThrowawayCluster::UserName,
            ThrowawayCluster::UserPassword};
}

// The demo practice with every table the passes insert into emptied, as a
// crash might leave it: every parent of every transaction is missing.
void MakeBarePractice(const std::string& database)
{
    TempDir dir;
    const std::string path = dir.file("MWDDF.ADD");
    WriteFile(path, ServerDictionaryText(DictionaryFor(database)));
    TDbConnection connection("bare");
    LogIn(connection, path);
    CreatePracticeTables(connection, SearchIndexes::Later);
    FillDemoPractice(connection, kTransactions, kSeed);
    for (const PlaceholderTable& placeholders : kPlaceholderTables)
        TDbQuery("empty", connection, {std::string("Delete From ") + placeholders.table}).ExecSQL();
    connection.Disconnect();
}

// Bills once, with a short wait for locks, as soon as the cases step and the
// claims step have inserted their first placeholder: their column switch is
// done and their transaction holds what they wrote. A step that locked its
// table would make the billing wait, in this very thread, until it fails.
class BillingFrontEnd : public RecordingFrontEnd {
public:
    explicit BillingFrontEnd(BillingSession& session) : RecordingFrontEnd(kAllSteps), FSession(session)
    {
        FSession.LimitLockWait(2000);
    }

    void PassProgressed(const PassProgress& report) override
    {
        RecordingFrontEnd::PassProgressed(report);
        const bool switchedStep = report.step == RepairStep::Cases || report.step == RepairStep::Claims;
        if (!switchedStep || report.done != 1 || billedIn.count(report.step)) return;
        FSession.BillOnce();
        billedIn.insert(report.step);
    }

    std::set<RepairStep> billedIn;

private:
    BillingSession& FSession;
};

struct RunOutcome {
    std::map<RepairStep, std::string> lines;
    std::vector<std::vector<std::string>> placeholders;
};

template <typename FrontEnd>
RunOutcome Repair(const std::string& database, FrontEnd& frontEnd)
{
    TempDir dir;
    const std::string path = dir.file("MWDDF.ADD");
    WriteFile(path, ServerDictionaryText(DictionaryFor(database)));
    TDbConnection datapath("datapath");
    LogIn(datapath, path);
    RepairRun(datapath).Execute(frontEnd, RepairMode::Commit);
    return {frontEnd.lines, SortedPlaceholders(frontEnd.placeholders)};
}

TEST(BillingWhileRepairTest, TheClinicBillsThroughEveryStepAndTheRepairIsAsOnAQuietServer)
{
    const std::string quiet = TestCluster().CreateDatabase();
    const std::string busy = TestCluster().CreateDatabase();
    MakeBarePractice(quiet);
    MakeBarePractice(busy);
    RecordingFrontEnd quietFrontEnd(kAllSteps);
    const RunOutcome expected = Repair(quiet, quietFrontEnd);

    BillingSession atTheDesk(ServerOf(busy), 'D');
    atTheDesk.AddCodes();
    BillingClient alongside(ServerOf(busy), 'C');
    BillingFrontEnd frontEnd(atTheDesk);
    const RunOutcome outcome = Repair(busy, frontEnd);
    const BillingFigures background = alongside.Stop();

    EXPECT_EQ(frontEnd.billedIn, (std::set<RepairStep>{RepairStep::Cases, RepairStep::Claims}));
    const BillingFigures& desk = atTheDesk.Figures();
    EXPECT_EQ(desk.failures, 0) << desk.firstFailure;
    EXPECT_EQ(background.failures, 0) << background.firstFailure;
    EXPECT_GT(background.charts.size(), 0u);

    EXPECT_EQ(outcome.lines, expected.lines);
    EXPECT_EQ(outcome.placeholders, expected.placeholders);
    EXPECT_EQ(BilledPatientsFound(ServerOf(busy), desk.charts), static_cast<long long>(desk.charts.size()));
    EXPECT_EQ(BilledPatientsFound(ServerOf(busy), background.charts), static_cast<long long>(background.charts.size()));
}

}  // namespace
