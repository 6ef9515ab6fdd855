// The remote server's engine against a real PostgreSQL cluster: the dialect
// as the passes write it, Autoinc and the column switch, transactions,
// character and typed columns, and what the promises of the local server
// become on a server.
#include "db/ColumnSwitchStatement.h"
#include "db/TDbQuery.h"
#include "tests/db/DbFixture.h"
#include "tests/db/TypedColumnCases.h"
#include "tests/postgres/ServerFixture.h"

namespace {

class ServerEngineTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        Exec(db, {"Create Table MWCAS (", " \"Case Number\" Autoinc,", " \"Chart Number\" char(8) Not Null,",
                  " \"Description\" char(30),", " \"Case Closed\" logical,", " \"Date Created\" timestamp)"});
        Exec(db, {"Create Unique Index MWCAS_CaseNumber On MWCAS (\"Case Number\")"});
        Exec(db, {"Create Unique Index MWCAS_Chart On MWCAS (\"Chart Number\")"});
    }

    void AddCase(const std::string& chart)
    {
        TDbQuery insert(
            "qryAdd", db,
            {"Insert Into MWCAS (\"Chart Number\", Description, \"Case Closed\")", "Values (:chart, :chart, False)"});
        insert.SetParam("chart", chart);
        insert.ExecSQL();
    }

    std::vector<std::string> Charts()
    {
        return Column(db, {"Select \"Chart Number\" From MWCAS Order By \"Chart Number\""}, "Chart Number");
    }
};

TEST_F(ServerEngineTest, StatementsRunInTheDialectAsWritten)
{
    AddCase("SMITHJO0");
    // Parameters (one name written twice, in another letter case), a cast,
    // a text holding a colon, [bracket] and bare names in any letter case.
    TDbQuery read("qryRead", db,
                  {"Select [case number], description, \"Case Closed\" Closed", "From mwcas",
                   "Where [Chart Number] = :Chart And Description = :chart",
                   " And 'a:b' <> \"Chart Number\" And \"Case Number\"::text = '1'"});
    read.SetParam("chart", "SMITHJO0");
    read.Open();
    ASSERT_EQ(read.RecordCount(), 1);
    EXPECT_EQ(read.FieldAsInteger("Case Number"), 1);
    EXPECT_EQ(read.FieldAsText("Description"), "SMITHJO0");
    EXPECT_EQ(read.FieldAsText("Closed"), "0");
    // The server could not tell the parameter's type from "Is Null": its value tells it.
    TDbQuery count("qryCount", db, {"Select Count(*) N From MWCAS Where :chart Is Null Or \"Chart Number\" = :chart"});
    count.SetParam("chart", "nobody");
    count.Open();
    EXPECT_EQ(count.FieldAsInteger("N"), 0);
}

TEST_F(ServerEngineTest, AutoincNumbersAfterTheLargestAcrossTheColumnSwitch)
{
    AddCase("A");
    AddCase("B");
    EXPECT_EQ(db.ColumnType("mwcas", "case number"), "Autoinc");
    Exec(db, {"Alter Table MWCAS", "Alter Column [Case Number] [Case Number] integer"});
    EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), "integer");
    Exec(db, {"Insert Into MWCAS (\"Chart Number\", \"Case Number\") Values ('C', 500)"});
    Exec(db, {"Alter Table MWCAS", "Alter Column [Case Number] [Case Number] Autoinc"});
    EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), "Autoinc");
    AddCase("D");
    EXPECT_EQ(Column(db, {"Select \"Case Number\" From MWCAS Order By 1"}, "Case Number"),
              (std::vector<std::string>{"1", "2", "500", "501"}));

    // A switch rolled back with its transaction leaves the column as it was.
    db.BeginTransaction();
    Exec(db, {"Alter Table MWCAS", "Alter Column [Case Number] [Case Number] integer"});
    Exec(db, {"Insert Into MWCAS (\"Chart Number\", \"Case Number\") Values ('E', 900)"});
    db.Rollback();
    EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), "Autoinc");
    AddCase("F");
    EXPECT_EQ(Column(db, {"Select \"Case Number\" From MWCAS Where \"Chart Number\" = 'F'"}, "Case Number"),
              std::vector<std::string>{"502"});

    EXPECT_EQ(ErrorOf([&] { Exec(db, {"Alter Table MWCAS Alter Column [Description] [Description] integer"}); }),
              "exec: Cannot change column \"Description\" of MWCAS from char to integer: only integer and Autoinc "
              "columns switch into each other");
}

TEST_F(ServerEngineTest, TransactionsNestAndARefusedRowLeavesThemUsable)
{
    db.BeginTransaction();
    AddCase("A");
    db.BeginTransaction();
    AddCase("B");
    db.Rollback();
    try {
        AddCase("A");
        ADD_FAILURE() << "a second case for chart A was accepted";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbErrorKind::Constraint) << error.what();
        EXPECT_NE(std::string(error.what()).find("duplicate key value"), std::string::npos) << error.what();
    }
    AddCase("C");  // the transaction goes on after the refused row
    db.Commit();
    EXPECT_EQ(Charts(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(ServerEngineTest, ACommitTheServerRefusesIsAnErrorAndNothingIsKept)
{
    Exec(db, {"Create Table MWCLA (\"Case Number\" integer References MWCAS (\"Case Number\")",
              " Deferrable Initially Deferred)"});
    db.BeginTransaction();
    AddCase("A");
    Exec(db, {"Insert Into MWCLA (\"Case Number\") Values (99)"});
    const std::string error = ErrorOf([&] { db.Commit(); });
    EXPECT_NE(error.find("violates foreign key constraint"), std::string::npos) << error;
    EXPECT_TRUE(db.InTransaction());
    EXPECT_EQ(ErrorOf([&] { AddCase("B"); }), "qryAdd: " + error);
    db.Rollback();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_TRUE(Charts().empty());
}

// A pipelined insert goes ahead without waiting for its answer: its failure
// is reported by the next call, named after its query, and the level it ran
// in can then only be rolled back; the levels around it go on.
TEST_F(ServerEngineTest, APipelinedInsertThatFailsIsReportedLateAndUndoesItsLevelOnly)
{
    TDbQuery add("qryAddCase", db, {"Insert Into MWCAS (\"Chart Number\")", "Values (:chart)"});
    add.SetPipelined(true);
    auto addCase = [&](const std::string& chart) {
        add.SetParam("chart", chart);
        add.ExecSQL();
    };
    db.BeginTransaction();
    AddCase("A");
    db.BeginTransaction();
    for (const char* chart : {"B", "C", "A", "D"}) addCase(chart);  // held back, then sent as one insert
    const std::string error = "qryAddCase: duplicate key value violates unique constraint \"mwcas_chart\"";
    EXPECT_EQ(ErrorOf([&] { Charts(); }), error);
    EXPECT_EQ(ErrorOf([&] { AddCase("E"); }), error);
    EXPECT_EQ(ErrorOf([&] { db.BeginTransaction(); }), error);
    db.Rollback();
    AddCase("F");
    db.Commit();
    EXPECT_EQ(Charts(), (std::vector<std::string>{"A", "F"}));

    // Reported by the commit, which then keeps nothing.
    db.BeginTransaction();
    for (const char* chart : {"G", "G"}) addCase(chart);
    EXPECT_EQ(ErrorOf([&] { db.Commit(); }), error);
    ASSERT_TRUE(db.InTransaction());
    db.Rollback();
    EXPECT_EQ(Charts(), (std::vector<std::string>{"A", "F"}));

    // Outside a transaction it runs at once; many inside one all run.
    EXPECT_EQ(ErrorOf([&] { addCase("A"); }), error);
    db.BeginTransaction();
    for (int row = 0; row < 2500; ++row) addCase("X" + std::to_string(row));
    db.Commit();
    EXPECT_EQ(Column(db, {"Select Count(*) N From MWCAS"}, "N"), std::vector<std::string>{"2502"});
}

// Look-ups read ahead run when asked for, in one round trip; the Opens that
// ask for them in order take their results, any other Open drops them and
// runs as usual. A failure among them is reported at once, and the
// transaction goes on.
TEST_F(ServerEngineTest, LookUpsReadAheadAreTakenInOrderAndAnyOtherOpenRunsAfresh)
{
    for (const char* chart : {"A", "B", "C"}) AddCase(chart);
    TDbQuery lookUp("qryCase", db, {"Select \"Chart Number\" From MWCAS", "Where \"Case Number\" = :cas"});
    auto chartOf = [&](int cas) {
        lookUp.Close();
        lookUp.SetParam("cas", cas);
        lookUp.Open();
        return lookUp.FieldAsText("Chart Number");
    };
    db.BeginTransaction();
    lookUp.ReadAhead("cas", {2, 3, 1});
    EXPECT_EQ(lookUp.ReadAheadLeft(), 3u);
    Exec(db, {"Update MWCAS Set \"Chart Number\" = 'Z' Where \"Case Number\" = 3"});
    EXPECT_EQ(chartOf(2), "B");
    EXPECT_EQ(chartOf(3), "C");  // as read ahead
    EXPECT_EQ(lookUp.ReadAheadLeft(), 1u);
    EXPECT_EQ(chartOf(3), "Z");  // not the next one kept: read now, the rest dropped
    EXPECT_EQ(lookUp.ReadAheadLeft(), 0u);

    TDbQuery divide("qryDivide", db, {"Select 10 / (\"Case Number\" - :cas) N From MWCAS Where \"Case Number\" = 1"});
    EXPECT_EQ(ErrorOf([&] { divide.ReadAhead("cas", {0, 1, 2}); }), "qryDivide: division by zero");
    EXPECT_EQ(divide.ReadAheadLeft(), 0u);
    AddCase("D");
    db.Commit();
    EXPECT_EQ(Charts(), (std::vector<std::string>{"A", "B", "D", "Z"}));
}

TEST_F(ServerEngineTest, CharacterColumnsIgnoreTrailingBlanksAndComeBackAsStored)
{
    AddCase("AB");
    EXPECT_EQ(Column(db, {"Select \"Chart Number\" From MWCAS Where \"Chart Number\" = 'AB   '"}, "Chart Number"),
              std::vector<std::string>{"AB"});
    EXPECT_EQ(
        Column(db, {"Select Count(*) N From MWCAS Where 'AB  ' not in (Select \"Chart Number\" From MWCAS)"}, "N"),
        std::vector<std::string>{"0"});
    try {
        AddCase("AB  ");
        ADD_FAILURE() << "the key took 'AB' twice";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbErrorKind::Constraint) << error.what();
    }
    // The engine hands out the text as stored: neither padded to the width nor cut.
    AddCase(" padded ");
    DbResult stored = db.Session().query("Select \"Chart Number\" From MWCAS Order By 1", {});
    ASSERT_EQ(stored.rowCount(), 2u);
    EXPECT_EQ(std::get<std::string>(stored.cell(0, 0)), " padded ");
    EXPECT_EQ(std::get<std::string>(stored.cell(1, 0)), "AB");
}

TEST_F(ServerEngineTest, TypedColumnsTakeTheirTypeAndAnEmptyTextAsNoValue)
{
    CreateTypedTable(db);
    ExpectTypedCasesOnInsert(db, WrittenAs::Parameter);
    // Updates are checked the same way.
    Exec(db, {"Insert Into T (k, i) Values ('row', 1)"});
    TDbQuery update("qryUpdate", db, {"Update T Set i = :v Where k = 'row'"});
    update.SetParam("v", "one");
    EXPECT_EQ(ErrorOf([&] { update.ExecSQL(); }),
              "qryUpdate: 'one' is refused: T.\"i\" holds whole numbers from -2147483648 to 2147483647");
}

TEST_F(ServerEngineTest, TablesAndColumnsChangedByAnotherSessionAreReadAfresh)
{
    AddCase("A");
    const std::vector<std::string> everything = {"Select * From MWCAS"};
    EXPECT_EQ(Column(db, everything, "Chart Number"), std::vector<std::string>{"A"});
    TDbConnection other("other");
    LogIn(other, path);
    Exec(other, {"Create Table MWPHY (\"Code\" char(5))"});
    Exec(other, {"Insert Into MWPHY (Code) Values ('DOC')"});
    Exec(other, {"Alter Table MWCAS Add Column \"Referring Provider\" char(5)"});
    other.Disconnect();

    EXPECT_EQ(Column(db, {"Select [code] From [mwphy]"}, "Code"), std::vector<std::string>{"DOC"});
    EXPECT_EQ(Column(db, everything, "Referring Provider"), std::vector<std::string>{""});
}

TEST_F(ServerEngineTest, ALockHeldByAnotherSessionIsReportedAfterTheWaitWithNothingChanged)
{
    AddCase("A");
    TDbConnection other("other");
    LogIn(other, path);
    other.BeginTransaction();
    Exec(other, {"Lock Table MWCAS In Access Exclusive Mode"});

    db.BeginTransaction();
    // The switch of an Autoinc column leaves the table alone; the insert waits.
    Exec(db, {"Alter Table MWCAS", "Alter Column [Case Number] [Case Number] integer"});
    const std::string error =
        ErrorOf([&] { Exec(db, {"Insert Into MWCAS (\"Chart Number\", \"Case Number\") Values ('B', 7)"}); });
    EXPECT_EQ(error, "exec: canceling statement due to lock timeout: another session is using a table the statement "
                     "needs");
    db.Rollback();
    other.Rollback();
    EXPECT_EQ(Charts(), std::vector<std::string>{"A"});
    EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), "Autoinc");
}

// The switch to integer touches nothing on the server: another session that
// is inserting cases goes on, its numbers coming after every number the
// switched column was given, and sees the column as Autoinc throughout.
TEST_F(ServerEngineTest, TheColumnSwitchLetsOtherSessionsInsertAndKeepsTheirNumbersApart)
{
    AddCase("A");
    AddCase("B");
    TDbConnection other("other");
    LogIn(other, path);
    auto otherAdds = [&](const std::string& chart) {
        TDbQuery insert("qryAdd", other, {"Insert Into MWCAS (\"Chart Number\") Values (:chart)"});
        insert.SetParam("chart", chart);
        insert.ExecSQL();
    };
    other.BeginTransaction();
    otherAdds("O1");  // its row lock held until it commits

    db.BeginTransaction();
    Exec(db, ColumnSwitchLines("MWCAS", "Case Number", SwitchTo::Integer));
    EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), "integer");
    EXPECT_EQ(other.ColumnType("MWCAS", "Case Number"), "Autoinc");
    TDbQuery addCase("qryAddCase", db, {"Insert Into MWCAS (\"Chart Number\", \"Case Number\") Values (:chart, :cas)"});
    for (const auto& [chart, number] : {std::pair{"P40", "40"}, std::pair{"P10", "10"}}) {
        addCase.SetParam("chart", chart);
        addCase.SetParam("cas", number);
        addCase.ExecSQL();
    }
    otherAdds("O2");
    other.Commit();
    Exec(db, ColumnSwitchLines("MWCAS", "Case Number", SwitchTo::Autoinc));
    db.Commit();
    EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), "Autoinc");
    AddCase("C");
    EXPECT_EQ(Column(db, {"Select \"Chart Number\" || '=' || \"Case Number\" As n From MWCAS Order By 1"}, "n"),
              (std::vector<std::string>{"A=1", "B=2", "C=42", "O1=3", "O2=41", "P10=10", "P40=40"}));

    // A switch rolled back with its level is undone for this session too,
    // and so is the advance of the sequence: no number is skipped.
    db.BeginTransaction();
    Exec(db, ColumnSwitchLines("MWCAS", "Case Number", SwitchTo::Integer));
    addCase.SetParam("chart", "P90");
    addCase.SetParam("cas", "90");
    addCase.ExecSQL();
    db.Rollback();
    EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), "Autoinc");
    AddCase("D");
    EXPECT_EQ(Column(db, {"Select \"Case Number\" From MWCAS Where \"Chart Number\" = 'D'"}, "Case Number"),
              std::vector<std::string>{"43"});
}

// A level rolled back puts the sequence back to where it stood before the
// level, unless another session took numbers meanwhile: it then stands at
// the largest of theirs, never below one (which it would hand out again),
// though their rows are not committed yet and this session cannot see them.
TEST_F(ServerEngineTest, ARolledBackLevelPutsTheSequenceBackButNeverBelowTheNumbersOthersTook)
{
    AddCase("A");
    TDbConnection other("other");
    LogIn(other, path);
    int charts = 0;
    auto otherAdds = [&] {
        const std::string chart = "O" + std::to_string(++charts);
        TDbQuery insert("qryAdd", other, {"Insert Into MWCAS (\"Chart Number\") Values (:chart)"});
        insert.SetParam("chart", chart);
        insert.ExecSQL();
        return std::stoll(
            Column(other, {"Select \"Case Number\" From MWCAS Where \"Chart Number\" = '" + chart + "'"}, "Case Number")
                .at(0));
    };
    TDbQuery addCase("qryAddCase", db, {"Insert Into MWCAS (\"Chart Number\", \"Case Number\") Values (:chart, :cas)"});
    auto weAdd = [&](long long number) {
        addCase.SetParam("chart", "P" + std::to_string(++charts));
        addCase.SetParam("cas", std::to_string(number));
        addCase.ExecSQL();
    };

    enum class OtherTakes { Nothing, BetweenOurAdvances, AfterOurLastAdvance };
    for (OtherTakes when : {OtherTakes::Nothing, OtherTakes::BetweenOurAdvances, OtherTakes::AfterOurLastAdvance}) {
        SCOPED_TRACE(static_cast<int>(when));
        const long long stood = SequenceFloor(db, "MWCAS", "Case Number");
        long long taken = 0;
        other.BeginTransaction();  // its row stays uncommitted until after our rollback
        db.BeginTransaction();
        Exec(db, ColumnSwitchLines("MWCAS", "Case Number", SwitchTo::Integer));
        weAdd(stood + 40);
        if (when == OtherTakes::BetweenOurAdvances) taken = otherAdds();
        weAdd(stood + 90);
        if (when == OtherTakes::AfterOurLastAdvance) taken = otherAdds();
        db.Rollback();
        EXPECT_EQ(SequenceFloor(db, "MWCAS", "Case Number"), when == OtherTakes::Nothing ? stood : taken);
        other.Commit();
        if (when == OtherTakes::BetweenOurAdvances) {
            EXPECT_EQ(taken, stood + 41);
        }
        EXPECT_NO_THROW(AddCase("N" + std::to_string(++charts)));  // the number after theirs
    }

    // Nested levels: each goes back to where it stood before that level; an
    // advance whose row was refused (a chart with a case already) goes back too.
    const long long stood = SequenceFloor(db, "MWCAS", "Case Number");
    db.BeginTransaction();
    Exec(db, ColumnSwitchLines("MWCAS", "Case Number", SwitchTo::Integer));
    weAdd(stood + 40);
    db.BeginTransaction();
    weAdd(stood + 90);
    db.Rollback();
    EXPECT_EQ(SequenceFloor(db, "MWCAS", "Case Number"), stood + 40);
    db.BeginTransaction();
    weAdd(stood + 70);
    db.Commit();  // now part of the outer level
    addCase.SetParam("chart", "A");
    addCase.SetParam("cas", std::to_string(stood + 80));
    EXPECT_THROW(addCase.ExecSQL(), DbError);
    db.Rollback();
    EXPECT_EQ(SequenceFloor(db, "MWCAS", "Case Number"), stood);
}

// A rehearsal moves no sequence, even past the numbers it writes: another
// session numbering a case meanwhile gets the next number, as it would have
// without the rehearsal, and the numbering goes on from there afterwards.
TEST_F(ServerEngineTest, ARehearsalLeavesTheSequenceWhereItStood)
{
    AddCase("A");
    AddCase("B");
    TDbConnection other("other");
    LogIn(other, path);
    db.BeginRehearsal();
    Exec(db, ColumnSwitchLines("MWCAS", "Case Number", SwitchTo::Integer));
    Exec(db, {"Insert Into MWCAS (\"Chart Number\", \"Case Number\") Values ('P', 2147483640)"});
    Exec(db, ColumnSwitchLines("MWCAS", "Case Number", SwitchTo::Autoinc));
    EXPECT_EQ(SequenceFloor(other, "MWCAS", "Case Number"), 2);
    TDbQuery otherAdds("qryAdd", other, {"Insert Into MWCAS (\"Chart Number\") Values ('O')"});
    otherAdds.ExecSQL();
    db.Rollback();
    EXPECT_EQ(SequenceFloor(db, "MWCAS", "Case Number"), 3);
    AddCase("C");
    EXPECT_EQ(Column(db, {"Select \"Chart Number\" || '=' || \"Case Number\" As n From MWCAS Order By 1"}, "n"),
              (std::vector<std::string>{"A=1", "B=2", "C=4", "O=3"}));
}

TEST_F(ServerEngineTest, ALostLinkFailsEveryLaterStatementOfTheTransaction)
{
    db.BeginTransaction();
    AddCase("A");
    TestCluster().RunAsSuperuser("Select pg_terminate_backend(pid) From pg_stat_activity Where datname = '" + database +
                                 "' And application_name = 'Tolvane'");
    const std::string first = ErrorOf([&] { AddCase("B"); });
    EXPECT_NE(first.find("The connection to the server was lost"), std::string::npos) << first;
    EXPECT_EQ(ErrorOf([&] { AddCase("C"); }), first);
    EXPECT_NE(ErrorOf([&] { db.Commit(); }), "no error");
    db.Rollback();
    db.Disconnect();
    EXPECT_TRUE(Charts().empty());
}

// A server that stops at once (its backends warn the client, then go) while
// a transaction has statements sent ahead: each later call fails with one
// message saying the connection was lost, its text said once.
TEST(ServerShutdownTest, EachFailureAfterTheServerStopsIsOneMessage)
{
#ifdef _WIN32
    GTEST_SKIP() << "Stops a cluster of its own, which only a Linux program can start.";
#endif
    ThrowawayCluster own;
    TempDir dir;
    ServerDictionary dictionary;
    dictionary.host = own.SocketFolder();
    dictionary.port = std::to_string(own.Port());
    dictionary.database = own.CreateDatabase();
    const std::string path = dir.file("MWDDF.ADD");
    WriteFile(path, ServerDictionaryText(dictionary));
    TDbConnection db("db");
    LogIn(db, path);
    Exec(db, {"Create Table T (n integer)"});
    db.BeginTransaction();
    TDbQuery insert("qryAdd", db, {"Insert Into T (n) Values (:n)"});
    insert.SetPipelined(true);
    insert.SetParam("n", 1);
    insert.ExecSQL();
    TDbConnection idle("idle");
    LogIn(idle, path);
    idle.BeginTransaction();
    StopCluster(own.Address());
    // A transaction that met no statement since: nothing of it can be kept, and rolling it back says so by succeeding.
    EXPECT_EQ(ErrorOf([&] { idle.Rollback(); }), "no error");

    // The insert is sent ahead (its failure may come later); the others wait for an answer.
    const std::string lost = "The connection to the server was lost (";
    const std::string left = "): the server rolls back the step under way and lets go of this run within 45 s, "
                             "when a new run may start.";
    const std::vector<std::string> errors = {
        ErrorOf([&] { insert.ExecSQL(); }),
        ErrorOf([&] { Exec(db, {"Select n From T"}); }),
        ErrorOf([&] { db.Commit(); }),
        ErrorOf([&] { db.Rollback(); }),
        ErrorOf([&] { Exec(db, {"Select n From T"}); }),
    };
    EXPECT_TRUE(errors[0] == "no error" || errors[0].find(lost) != std::string::npos) << errors[0];
    EXPECT_EQ(errors[3], "no error");  // the server has rolled the transaction back
    for (std::size_t at : {1, 2, 4}) {
        SCOPED_TRACE(errors[at]);
        const std::size_t first = errors[at].find(lost);
        ASSERT_NE(first, std::string::npos);
        ASSERT_TRUE(errors[at].ends_with(left));
        const std::string cause =
            errors[at].substr(first + lost.size(), errors[at].size() - left.size() - first - lost.size());
        EXPECT_EQ(cause.find(lost), std::string::npos);
        EXPECT_EQ(cause.find("pipeline"), std::string::npos);  // libpq's words for its own state
        // Said once: its beginning does not come again.
        EXPECT_EQ(cause.find(cause.substr(0, 20), 1), std::string::npos);
    }
}

}  // namespace
