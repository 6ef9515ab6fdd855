// A directory of free tables: one file per table, every table reachable by
// its name, as the practice chooser reads its list.
#include "db/ColumnSwitchStatement.h"
#include "db/sqlite/LocalServer.h"
#include "tests/db/DbFixture.h"

namespace fs = std::filesystem;

namespace {

// A connection to a folder instead of a dictionary file. The name "root" has no extension, and
// CreateLocalDatabase makes a folder of it in which each table becomes a file such as
// root/MWDBLIST.sqlite.
class FreeTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateLocalDatabase(dir.file("root"));
        rootPath.SetConnectPath(dir.file("root"));
    }

    TempDir dir;
    TDbConnection rootPath{"DbConnectionRootDataPath"};
};

TEST_F(FreeTableTest, PracticeListReadsInDatasetOrder)
{
    Exec(rootPath, {"Create Table MWDBLIST (\"Dataset Name\" char(60), \"Data Path\" char(120), Notes char(20))"});
    // Clinic goes in second but must be read first, so the order can only come from the Order By.
    Exec(rootPath, {"Insert Into MWDBLIST Values ('Main Street', 'c:\\medidata\\main', NULL),",
                    " ('Clinic', 'C:\\MEDIDATA\\CLINIC\\', 'x')"});
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "root" / "MWDBLIST.sqlite"));
    rootPath.Disconnect();

    TDbConnection chooser("DbConnectionRootDataPath");
    // The folder was created as "root". Asking for "ROOT" must still reach it, even on a file
    // system that tells letter case apart.
    chooser.SetConnectPath(dir.file("ROOT"));
    TDbQuery list("MWDBLIST", chooser, {"Select *", "From MWDBLIST", "Order By MWDBLIST.\"Dataset Name\""});
    list.Open();
    ASSERT_EQ(list.RecordCount(), 2);
    EXPECT_EQ(list.FieldAsText("Dataset Name"), "Clinic");
    EXPECT_EQ(list.FieldAsText("data path"), "C:\\MEDIDATA\\CLINIC\\");
    // The width comes from the declared type, char(60), not from the longest value.
    EXPECT_EQ(list.FieldDisplayWidth(0), 60);
    EXPECT_EQ(ErrorOf([&] { list.FieldAsText("Nope"); }), "MWDBLIST: Field 'Nope' not found");
}

TEST_F(FreeTableTest, MissingListOrColumnGivesTheEngineMessage)
{
    TDbQuery list("MWDBLIST", rootPath, {"Select *", "From MWDBLIST", "Order By MWDBLIST.\"Dataset Name\""});
    EXPECT_EQ(ErrorOf([&] { list.Open(); }), "MWDBLIST: no such table: MWDBLIST");
    // The table now exists but lacks the column in the Order By, so the same query object, opened
    // again after its failure, gets past the table and stops at the column.
    Exec(rootPath, {"Create Table MWDBLIST (\"Data Path\" char(120))"});
    EXPECT_EQ(ErrorOf([&] { list.Open(); }), "MWDBLIST: no such column: MWDBLIST.Dataset Name");
}

TEST_F(FreeTableTest, TablesAddedByAnotherProgramAreFound)
{
    TDbConnection other("other");
    other.SetConnectPath(dir.file("root"));
    // This failed look-up comes first on purpose: rootPath is connected and has already missed
    // LATE, and must still find it once the other connection has created it.
    EXPECT_EQ(ErrorOf([&] { Exec(rootPath, {"Select * From LATE"}); }), "exec: no such table: LATE");
    Exec(other, {"Create Table LATE (a)"});
    Exec(rootPath, {"Select * From LATE"});
}

TEST_F(FreeTableTest, FailedCreateLeavesNoFile)
{
    // The duplicate column makes the engine refuse the statement. A file left behind would stand
    // for a table that was never created.
    EXPECT_NE(ErrorOf([&] { Exec(rootPath, {"Create Table BROKEN (a char(10), a char(10))"}); }), "no error");
    EXPECT_FALSE(fs::exists(dir.path() / "root" / "BROKEN.sqlite"));
}

TEST_F(FreeTableTest, ManyTablesAreAttachedAsStatementsNameThem)
{
    // More tables than the 10 one statement may name, so a single connection can work through them
    // only if each statement needs just its own tables attached.
    const int tables = 14;
    for (int i = 0; i < tables; ++i) {
        std::string name = "T" + std::to_string(i);
        Exec(rootPath, {"Create Table " + name + " (n integer)"});
        Exec(rootPath, {"Insert Into " + name + " Values (" + std::to_string(i) + ")"});
    }
    // Reading backwards starts with the table used last and ends with T0, the one left alone
    // longest.
    for (int i = tables - 1; i >= 0; --i) {
        EXPECT_EQ(Column(rootPath, {"Select n From T" + std::to_string(i)}, "n"),
                  std::vector<std::string>{std::to_string(i)});
    }
    // Naming T0 to T13 in one statement needs all 14 at once, which is over the limit and is
    // reported as an error of its own.
    std::vector<std::string> join{"Select count(*) n From T0"};
    for (int i = 1; i < tables; ++i) join.push_back(" Join T" + std::to_string(i));
    EXPECT_EQ(ErrorOf([&] { Column(rootPath, join, "n"); }), "read: A statement can name at most 10 free tables");
}

TEST_F(FreeTableTest, AutoincWorksInFreeTables)
{
    Exec(rootPath, {"Create Table MWCLA (\"Claim Number\" Autoinc, Note char(10))"});
    Exec(rootPath, {"Insert Into MWCLA (Note) Values ('a'), ('b')"});
    // As a plain integer the column takes the number 10 written by hand below; rows 1 and 2 keep
    // their numbers.
    Exec(rootPath, {"Alter Table mwcla", "alter column \"claim number\" \"Claim Number\" integer"});
    Exec(rootPath, {"Insert Into MWCLA Values (10, 'c')"});
    // Switched back, Autoinc goes on from the highest number present: after 1, 2 and 10 the next
    // row gets 11, not 3.
    Exec(rootPath, ColumnSwitchLines("MWCLA", "Claim Number", SwitchTo::Autoinc));
    Exec(rootPath, {"Insert Into MWCLA (Note) Values ('d')"});
    EXPECT_EQ(Column(rootPath, {"Select * From MWCLA Order By Note"}, "Claim Number"),
              (std::vector<std::string>{"1", "2", "10", "11"}));
}

}  // namespace
