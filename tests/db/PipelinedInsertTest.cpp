// Pipelined inserts on the local server: held back inside a transaction and
// run in batches, in order, before anything that could see them; a failure
// among them is reported by the next call and undoes its level only.
#include "tests/db/DbFixture.h"

namespace {

class PipelinedInsertTest : public DictionaryTest {
protected:
    void SetUp() override
    {
        DictionaryTest::SetUp();
        Exec(db,
             {"Create Table MWPAT (\"Chart Number\" char(8) Not Null, \"Last Name\" char(25), \"Visits\" integer)"});
        Exec(db, {"Create Unique Index MWPAT_Chart On MWPAT (\"Chart Number\")"});
        Exec(db, {"Create Table Other (n integer)"});
        add.SetPipelined(true);
    }

    void AddChart(const std::string& chart, const std::string& visits = "1")
    {
        add.SetParam("chart", chart);
        add.SetParam("visits", visits);
        add.ExecSQL();
    }

    std::vector<std::string> Charts()
    {
        return Column(db, {"Select \"Chart Number\" From MWPAT Order By rowid"}, "Chart Number");
    }

    // The chart number written twice in the row: one value.
    TDbQuery add{
        "qryAddChart",
        db,
        {"Insert Into MWPAT (\"Chart Number\", \"Last Name\", \"Visits\")", "Values (:chart, :chart, :visits)"}};
};

TEST_F(PipelinedInsertTest, RowsGoInInOrderWithTheirOwnValuesBeforeAnythingThatReadsTheirTable)
{
    db.BeginTransaction();
    std::vector<std::string> expected;
    for (int row = 0; row < 150; ++row) {  // batches of 64, 64, 16, 4 and 2 rows
        expected.push_back("C" + std::to_string(row));
        AddChart(expected.back(), std::to_string(row));
    }
    Exec(db, {"Insert Into Other (n) Values (1)"});  // another table: the rows may wait
    EXPECT_EQ(Charts(), expected);
    EXPECT_EQ(Column(db, {"Select \"Last Name\" || '/' || Visits As v From MWPAT Where rowid = 150"}, "v"),
              std::vector<std::string>{"C149/149"});
    // An empty text in a number column is no value, as for a row alone.
    AddChart("E", "");
    db.Commit();
    EXPECT_EQ(Column(db, {"Select Visits Is Null As n From MWPAT Where \"Chart Number\" = 'E'"}, "n"),
              std::vector<std::string>{"1"});
}

TEST_F(PipelinedInsertTest, AFailureIsReportedByTheNextCallAndUndoesItsLevelOnly)
{
    db.BeginTransaction();
    AddChart("A");
    Exec(db, {"Select * From MWPAT"});
    db.BeginTransaction();
    for (const char* chart : {"B", "C", "A", "D"}) AddChart(chart);
    const std::string error = "qryAddChart: UNIQUE constraint failed: MWPAT.Chart Number";
    EXPECT_EQ(ErrorOf([&] { Charts(); }), error);
    EXPECT_EQ(ErrorOf([&] { Exec(db, {"Select * From Other"}); }), error);
    EXPECT_EQ(ErrorOf([&] { db.BeginTransaction(); }), error);
    db.Rollback();
    AddChart("F");
    db.Commit();
    EXPECT_EQ(Charts(), (std::vector<std::string>{"A", "F"}));

    // A value not of its column's type, reported by the commit, which keeps nothing.
    db.BeginTransaction();
    AddChart("G");
    AddChart("H", "many");
    EXPECT_EQ(ErrorOf([&] { db.Commit(); }),
              "qryAddChart: 'many' is refused: MWPAT.\"Visits\" holds whole numbers from -2147483648 to "
              "2147483647");
    ASSERT_TRUE(db.InTransaction());
    db.Rollback();
    EXPECT_EQ(Charts(), (std::vector<std::string>{"A", "F"}));

    // A rollback drops the rows held; outside a transaction a row goes in at once.
    db.BeginTransaction();
    AddChart("I");
    db.Rollback();
    AddChart("J");
    EXPECT_EQ(ErrorOf([&] { AddChart("J"); }), error);
    EXPECT_EQ(Charts(), (std::vector<std::string>{"A", "F", "J"}));
}

}  // namespace
