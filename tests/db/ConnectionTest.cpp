// The connection: connect on demand, its error texts, disconnect, the login
// it presents, and nested transactions.
#include "db/DbTransaction.h"
#include "tests/db/DbFixture.h"
#include "tests/support/FileBytes.h"

namespace {

class ConnectionTest : public DictionaryTest {
protected:
    void SetUp() override
    {
        DictionaryTest::SetUp();
        Exec(db, {"Create Table T (n integer)"});
    }
    // What another program sees in the table.
    std::vector<std::string> committedRows()
    {
        TDbConnection other("other");
        other.SetConnectPath(path);
        return Column(other, {"Select n From T Order By n"}, "n");
    }
};

TEST_F(ConnectionTest, ConnectsOnDemand)
{
    TDbConnection fresh("fresh");
    fresh.SetConnectPath(path);
    EXPECT_FALSE(fresh.Connected());
    TDbQuery query("qry", fresh, {"Select count(*) n From T"});
    query.Open();
    EXPECT_TRUE(fresh.Connected());
}

TEST_F(ConnectionTest, ConnectionFailuresCarryTheEngineMessageAlone)
{
    TDbConnection fresh("fresh");
    TDbQuery query("qryOrphanCase", fresh, {"Select 1"});
    EXPECT_EQ(ErrorOf([&] { query.Open(); }), "Must specify connection string before getting a server connection.");
    EXPECT_EQ(ErrorOf([&] { query.ExecSQL(); }), "Must specify connection string before getting a server connection.");

    std::string missing = dir.file("NOWHERE") + "\\MWDDF.ADD";
    fresh.SetConnectPath(missing);
    EXPECT_EQ(ErrorOf([&] { query.Open(); }), "Path not found: " + missing);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "NOWHERE"));
    EXPECT_FALSE(fresh.Connected());
}

TEST_F(ConnectionTest, FileThatIsNoDatabaseFailsToConnect)
{
    std::string junk = dir.file("JUNK.ADD");
    FILE* file = std::fopen(junk.c_str(), "w");
    std::fputs("not a database at all, but long enough to be read as a header by the engine.....", file);
    std::fclose(file);
    TDbConnection fresh("fresh");
    fresh.SetConnectPath(junk);
    EXPECT_EQ(ErrorOf([&] { fresh.Connect(); }), "file is not a database");
}

TEST_F(ConnectionTest, LocalServerMustBePermitted)
{
    TDbConnection remoteOnly("remoteOnly");
    remoteOnly.SetConnectPath(path);
    remoteOnly.SetServerTypes(stRemote);
    std::string error = ErrorOf([&] { remoteOnly.Connect(); });
    EXPECT_NE(error.find("local server"), std::string::npos) << error;
}

TEST_F(ConnectionTest, DisconnectClosesEveryResult)
{
    TDbQuery first("qry1", db, {"Select * From T"});
    TDbQuery second("qry2", db, {"Select * From T"});
    first.Open();
    second.Open();
    db.Disconnect();
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(first.Active());
    EXPECT_FALSE(second.Active());
    first.Close();  // already closed: nothing happens
    first.Open();
    EXPECT_TRUE(db.Connected());
}

TEST_F(ConnectionTest, ConnectPathChangesOnlyWhileDisconnected)
{
    db.Connect();
    EXPECT_EQ(ErrorOf([&] { db.SetConnectPath(dir.file("OTHER.ADD")); }),
              "datapath: The connect path cannot be changed while the connection is open");
    EXPECT_EQ(db.ConnectPath(), path);
    db.Disconnect();
    db.SetConnectPath(dir.file("OTHER.ADD"));
    EXPECT_EQ(db.ConnectPath(), dir.file("OTHER.ADD"));
}

TEST(ConnectionLogin, PresentedOnlyForDictionaryPaths)
{
    struct Case {
        const char* path;
        bool presented;
    } cases[] = {
        {"C:\\DATA\\MWDDF.ADD", true}, {"c:\\data\\mwddf.add", true},   {"/data/x.Add", true},
        {"C:\\DATA\\", false},         {"C:\\DATA\\MWDDF.ADDX", false}, {"", false},
    };
    for (const Case& c : cases) {
        TDbConnection connection("datapath");
        connection.SetUserName("user");
        connection.SetPassword("secret");
        connection.SetConnectPath(c.path);
        DbLogin login = connection.PresentedLogin();
        EXPECT_EQ(login.userName, c.presented ? "user" : "") << c.path;
        EXPECT_EQ(login.password, c.presented ? "secret" : "") << c.path;
    }
}

TEST_F(ConnectionTest, NestedTransactionsCommitAndRollBack)
{
    db.BeginTransaction();
    Exec(db, {"Insert Into T Values (1)"});
    db.BeginTransaction();
    Exec(db, {"Insert Into T Values (2)"});
    db.Rollback();  // the inner one only
    Exec(db, {"Insert Into T Values (3)"});
    EXPECT_TRUE(db.InTransaction());
    db.Commit();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(committedRows(), (std::vector<std::string>{"1", "3"}));

    db.BeginTransaction();
    Exec(db, {"Insert Into T Values (4)"});
    db.Rollback();
    EXPECT_EQ(committedRows(), (std::vector<std::string>{"1", "3"}));
}

// Work a guard leaves uncommitted, because an error ends it, is rolled back,
// and the error that ended it is the one that arrives.
TEST_F(ConnectionTest, ATransactionGuardRollsBackUnlessCommitted)
{
    {
        DbTransaction transaction(db);
        Exec(db, {"Insert Into T Values (1)"});
        transaction.Commit();
    }
    EXPECT_EQ(ErrorOf([&] {
                  DbTransaction transaction(db);
                  Exec(db, {"Insert Into T Values (2)"});
                  Exec(db, {"Insert Into Nowhere Values (3)"});
                  transaction.Commit();
              }),
              "exec: no such table: Nowhere");
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(committedRows(), (std::vector<std::string>{"1"}));
}

TEST_F(ConnectionTest, TransactionCarriesOverADisconnect)
{
    db.BeginTransaction();
    Exec(db, {"Insert Into T Values (1)"});
    TDbQuery open("qryOpen", db, {"Select * From T"});
    open.Open();
    db.Disconnect();
    EXPECT_FALSE(open.Active());
    EXPECT_FALSE(db.Connected());
    EXPECT_TRUE(db.InTransaction());

    Exec(db, {"Insert Into T Values (2)"});  // takes up the same transaction
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(Column(db, {"Select n From T Order By n"}, "n"), (std::vector<std::string>{"1", "2"}));
    db.Disconnect();
    db.Rollback();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_FALSE(db.Connected());
    EXPECT_TRUE(committedRows().empty());
    db.SetConnectPath(path);  // the link is closed: the path may change again
}

// "Insert Or Rollback" makes the engine roll the whole transaction back by
// itself, as a full disk or an I/O error may. From then on every statement
// meant for the transaction fails with the engine's message instead of
// running on its own, until the transaction is rolled back; and a refusal
// that took the transaction with it is no longer a refusal of one row.
TEST_F(ConnectionTest, ATransactionTheEngineRolledBackFailsEveryLaterStatementUntilRolledBack)
{
    Exec(db, {"Create Unique Index T_n On T (n)"});
    db.BeginTransaction();
    Exec(db, {"Insert Into T Values (1)"});
    db.BeginTransaction();
    TDbQuery refused("qryRefused", db, {"Insert Or Rollback Into T Values (1)"});
    try {
        refused.ExecSQL();
        ADD_FAILURE() << "the duplicate was taken";
    } catch (const DbError& error) {
        EXPECT_EQ(std::string(error.what()), "qryRefused: UNIQUE constraint failed: T.n");
        EXPECT_EQ(error.kind(), DbErrorKind::Other);
    }
    const std::string lost = "UNIQUE constraint failed: T.n";
    EXPECT_EQ(ErrorOf([&] { Exec(db, {"Insert Into T Values (2)"}); }), "exec: " + lost);
    EXPECT_EQ(ErrorOf([&] { Column(db, {"Select n From T"}, "n"); }), "read: " + lost);
    EXPECT_EQ(ErrorOf([&] { db.ColumnType("T", "n"); }), lost);
    EXPECT_EQ(ErrorOf([&] { db.BeginTransaction(); }), lost);
    EXPECT_EQ(ErrorOf([&] { db.Commit(); }), lost);
    db.Disconnect();  // the link stays for the transaction, lost as it is
    EXPECT_EQ(ErrorOf([&] { Exec(db, {"Insert Into T Values (2)"}); }), "exec: " + lost);
    EXPECT_TRUE(db.InTransaction());
    EXPECT_TRUE(committedRows().empty());

    db.Rollback();  // the inner level: the outer one is still lost
    EXPECT_EQ(ErrorOf([&] { db.Commit(); }), lost);
    db.Rollback();
    EXPECT_FALSE(db.InTransaction());
    Exec(db, {"Insert Into T Values (3)"});
    EXPECT_EQ(committedRows(), (std::vector<std::string>{"3"}));
}

// A rehearsal three times the size of the engine's cache, on a file with
// free pages, leaves the file byte for byte. A plain transaction of that size
// writes what outgrows the cache into the file, free pages included, and its
// rollback restores the data but not those pages' bytes; run last, it shows
// that the rehearsal was large enough to tell, and that the cache spills
// again once the rehearsal is over.
TEST_F(ConnectionTest, ARehearsalNeverWritesTheFile)
{
    const auto blobs = [](const std::string& blob, int rows) {
        return "Insert Into Blobs Select " + blob + " From (With Recursive n(i) As (Select 1 Union All " +
               "Select i + 1 From n Where i < " + std::to_string(rows) + ") Select i From n)";
    };
    Exec(db, {"Create Table Blobs (b blob)"});
    Exec(db, {blobs("zeroblob(3000)", 300)});
    Exec(db, {"Delete From Blobs"});  // leaves free pages in the file
    db.Disconnect();
    const std::string bytes = FileBytes(path);
    const auto unchangedAfter = [&](void (TDbConnection::*begin)()) {
        (db.*begin)();
        Exec(db, {blobs("randomblob(3000)", 2000)});
        db.Rollback();
        db.Disconnect();
        return FileBytes(path) == bytes;
    };
    EXPECT_TRUE(unchangedAfter(&TDbConnection::BeginRehearsal));
    EXPECT_FALSE(unchangedAfter(&TDbConnection::BeginTransaction));

    db.BeginTransaction();
    EXPECT_EQ(ErrorOf([&] { db.BeginRehearsal(); }), "A rehearsal must be the outermost transaction");
    db.Rollback();
}

TEST_F(ConnectionTest, DestroyedConnectionRollsBack)
{
    {
        TDbConnection doomed("doomed");
        doomed.SetConnectPath(path);
        doomed.BeginTransaction();
        Exec(doomed, {"Insert Into T Values (9)"});
    }
    EXPECT_TRUE(committedRows().empty());
}

TEST_F(ConnectionTest, ColumnTypeAsTheEngineNamesIt)
{
    Exec(db, {"Create Table U (a char(40), b Autoinc)"});
    EXPECT_EQ(db.ColumnType("u", "A"), "char(40)");
    EXPECT_EQ(db.ColumnType("U", "b"), "Autoinc");
    EXPECT_EQ(ErrorOf([&] { db.ColumnType("U", "c"); }), "no such column: c");
    EXPECT_EQ(ErrorOf([&] { db.ColumnType("V", "a"); }), "no such table: V");
}

}  // namespace

namespace {

// Another program holding the write lock: the wait ends with an error that
// names the file, and nothing is changed.
TEST_F(ConnectionTest, ADatabaseLockedByAnotherProgramIsReportedWithItsFile)
{
    TDbConnection other("other");
    other.SetConnectPath(path);
    other.BeginTransaction();
    Exec(other, {"Insert Into T Values (1)"});

    std::string error = ErrorOf([&] { db.BeginTransaction(); });

    EXPECT_EQ(error, "database is locked: " + std::filesystem::path(path).string() + " is in use by another program");
    other.Rollback();
    EXPECT_TRUE(committedRows().empty());
}

}  // namespace
