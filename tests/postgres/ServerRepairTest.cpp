// A whole repair run on a practice on the server: the practice schema put
// there through the engine (so the dialect is translated on the way), the
// same demo practice written to both engines, and the run's lines,
// placeholders and tables compared with the run on the local server.
#include "db/AsciiText.h"
#include "db/SqlLexer.h"
#include "db/TDbQuery.h"
#include "demo/DemoPractice.h"
#include "demo/PracticeSchema.h"
#include "tests/postgres/ServerFixture.h"
#include "tests/repair/RepairFixture.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace {

const int kTransactions = 600;
const std::uint64_t kSeed = 11;
const std::set<RepairStep> kAllSteps = {RepairStep::Cases,  RepairStep::Charts,    RepairStep::ProcedureCodes,
                                        RepairStep::Claims, RepairStep::Insurance, RepairStep::Providers};
const char* const kTables[] = {"MWPAT", "MWCAS", "MWPRO", "MWINS", "MWPHY", "MWCLA", "MWTRN"};

// Every row of the table, sorted, with the time stamps (which say when a row
// was written) left out.
Rows TableRows(TDbConnection& connection, const std::string& table)
{
    TDbQuery query("TableRows", connection, {"Select * From " + table});
    query.Open();
    Rows rows;
    for (int row = 0; row < query.RecordCount(); ++row) {
        rows.emplace_back();
        for (int column = 0; column < query.FieldCount(); ++column) {
            const std::string name = AsciiLower(query.FieldName(column));
            const bool stamp = name == "date created" || name == "date modified";
            rows.back().push_back(stamp ? "(stamp)" : query.CellAsText(row, column));
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

class ServerRepairTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        CreateDemoPractice(localPath, kTransactions, kSeed);
        CreatePracticeTables(db, SearchIndexes::Later);
        FillDemoPractice(db, kTransactions, kSeed);
        db.Disconnect();
        local.SetConnectPath(localPath);
    }

    void ExpectSameTables()
    {
        for (const char* table : kTables) EXPECT_EQ(TableRows(db, table), TableRows(local, table)) << table;
    }

    TempDir localDir;
    std::string localPath = localDir.file("MWDDF.ADD");
    TDbConnection local{"local"};
};

// The column names of a table in their order, as the engine stores them.
std::vector<std::string> ColumnNames(TDbConnection& connection, const std::string& table)
{
    TDbQuery query("ColumnNames", connection, {"Select * From " + table + " Where 1 = 0"});
    query.Open();
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(query.FieldCount()));
    for (int column = 0; column < query.FieldCount(); ++column) names.push_back(query.FieldName(column));
    return names;
}

TEST_F(ServerRepairTest, ThePracticeTablesKeepTheColumnNamesOfTheSchema)
{
    for (const char* table : kTables) EXPECT_EQ(ColumnNames(db, table), ColumnNames(local, table)) << table;
}

TEST_F(ServerRepairTest, AWholeRunGivesTheLinesAndRowsOfTheLocalServer)
{
    ExpectSameTables();
    const RecordingFrontEnd onServer = RunRepair(path, kAllSteps);
    const RecordingFrontEnd onLocal = RunRepair(localPath, kAllSteps);
    EXPECT_EQ(onServer.lines, onLocal.lines);
    EXPECT_EQ(onServer.order, onLocal.order);
    EXPECT_FALSE(onServer.placeholders.empty());
    EXPECT_EQ(SortedPlaceholders(onServer.placeholders), SortedPlaceholders(onLocal.placeholders));
    ExpectSameTables();
    EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), "Autoinc");
    EXPECT_EQ(db.ColumnType("MWCLA", "Claim Number"), "Autoinc");

    // A second run finds nothing left to repair.
    const RecordingFrontEnd again = RunRepair(path, kAllSteps);
    EXPECT_TRUE(again.placeholders.empty());
}

TEST_F(ServerRepairTest, ADryRunShowsTheRunAndChangesNothing)
{
    const Rows casesBefore = TableRows(db, "MWCAS");
    const RecordingFrontEnd rehearsed = RunRepair(path, kAllSteps, RepairMode::DryRun);
    const RecordingFrontEnd onLocal = RunRepair(localPath, kAllSteps, RepairMode::DryRun);
    EXPECT_EQ(rehearsed.lines, onLocal.lines);
    EXPECT_EQ(SortedPlaceholders(rehearsed.placeholders), SortedPlaceholders(onLocal.placeholders));
    EXPECT_EQ(TableRows(db, "MWCAS"), casesBefore);
    ExpectSameTables();
}

TEST_F(ServerRepairTest, ATableLockedElsewhereEndsItsStepAfterTheWaitWithNothingOfItKept)
{
    const Rows claimsBefore = TableRows(db, "MWCLA");
    TDbConnection other("other");
    LogIn(other, path);
    other.BeginTransaction();
    ExecSql(other, "Lock Table MWCLA In Share Mode");  // others may read, not write

    RecordingFrontEnd frontEnd(kAllSteps);
    TDbConnection datapath("datapath");
    LogIn(datapath, path);
    try {
        RepairRun(datapath).Execute(frontEnd, RepairMode::Commit);
        ADD_FAILURE() << "the run went through a locked table";
    } catch (const DbError& error) {
        EXPECT_EQ(std::string(error.what()), "qryAddClaim: canceling statement due to lock timeout: another session "
                                             "is using a table the statement needs");
    }
    other.Rollback();
    EXPECT_EQ(frontEnd.lines.count(RepairStep::Cases), 1u);  // the steps before keep their repairs
    EXPECT_EQ(frontEnd.lines.count(RepairStep::Claims), 0u);
    EXPECT_EQ(TableRows(db, "MWCLA"), claimsBefore);
    EXPECT_EQ(db.ColumnType("MWCLA", "Claim Number"), "Autoinc");
}

#ifndef _WIN32  // a client killed from inside: fork(); the same on Windows is two runs of tolvane-cli (RunLockCli)
// A front end that kills its own process when the cases step has handled its
// first orphan: the step's column switch and one insert are then done, and
// nothing is committed.
class KillingFrontEnd : public RecordingFrontEnd {
public:
    KillingFrontEnd() : RecordingFrontEnd(kAllSteps) {}
    void ProcessPendingMessages() override { kill(getpid(), SIGKILL); }
};

TEST_F(ServerRepairTest, AClientKilledInTheMiddleOfAStepLeavesThePracticeAsBefore)
{
    const Rows casesBefore = TableRows(db, "MWCAS");
    db.Disconnect();
    const pid_t client = fork();
    ASSERT_GE(client, 0);
    if (client == 0) {
        TDbConnection datapath("datapath");
        LogIn(datapath, path);
        KillingFrontEnd frontEnd;
        RepairRun(datapath).Execute(frontEnd, RepairMode::Commit);
        _exit(0);  // not reached: the front end kills the process
    }
    int status = 0;
    waitpid(client, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(TableRows(db, "MWCAS"), casesBefore);
    EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), "Autoinc");
    const RecordingFrontEnd onServer = RunRepair(path, kAllSteps);
    EXPECT_EQ(onServer.lines, RunRepair(localPath, kAllSteps).lines);
    ExpectSameTables();
}
#endif

// A front end on a workstation where, while the run goes on, another
// workstation keeps recording transactions: one for a case that does not
// exist (by an existing provider and procedure), after each row the run
// handles.
class BusyPracticeFrontEnd : public RecordingFrontEnd {
public:
    explicit BusyPracticeFrontEnd(const std::string& path) : RecordingFrontEnd(kAllSteps)
    {
        LogIn(other, path);
        provider = SelectRows(other, "Select Min(\"Code\") From MWPHY").at(0).at(0);
        procedure = SelectRows(other, "Select Min(\"Code 1\") From MWPRO").at(0).at(0);
    }
    void ProcessPendingMessages() override
    {
        RecordingFrontEnd::ProcessPendingMessages();
        InsertRow(other, "MWTRN",
                  {{"Chart Number", "LATE" + std::to_string(++written)},
                   {"Case Number", 900000 + written},
                   {"Procedure Code", procedure},
                   {"Transaction Type", "A"},
                   {"Attending Provider", provider}});
    }
    TDbConnection other{"other"};
    std::string provider;
    std::string procedure;
    int written = 0;
};

TEST_F(ServerRepairTest, TransactionsRecordedDuringARunAreKeptAndALaterRunRepairsThem)
{
    const std::size_t transactionsBefore = TableRows(db, "MWTRN").size();
    BusyPracticeFrontEnd frontEnd(path);
    TDbConnection datapath("datapath");
    LogIn(datapath, path);
    RepairRun(datapath).Execute(frontEnd, RepairMode::Commit);
    EXPECT_EQ(frontEnd.lines, RunRepair(localPath, kAllSteps).lines);  // the run saw none of them
    ASSERT_GT(frontEnd.written, 0);

    EXPECT_EQ(TableRows(db, "MWTRN").size(), transactionsBefore + frontEnd.written);
    const RecordingFrontEnd later = RunRepair(path, {RepairStep::Cases});
    EXPECT_EQ(later.lines.at(RepairStep::Cases),
              std::to_string(frontEnd.written) + " orphaned cases and charts corrected.");
    EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), "Autoinc");
}

}  // namespace
