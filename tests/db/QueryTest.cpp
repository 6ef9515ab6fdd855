// The query operations: open, navigation, fields, execute, close, and the
// error texts they raise.
#include "db/SqlLines.h"
#include "tests/db/DbFixture.h"

namespace {

// Runs a named query object against a three-row table through its whole life: set the SQL, open,
// move, read fields, close. The tests share one ordered select, which stays closed until a test
// opens it, and add queries of their own where the SQL matters. Open fetches a result that stays
// as it was until Close, while ExecSQL runs the statement without leaving one. Errors start with
// the query's name, so the expected texts depend on the names given here. Separate cases cover
// splitting a statement into lines and joining them again.
class QueryTest : public DictionaryTest {
protected:
    void SetUp() override
    {
        DictionaryTest::SetUp();
        Exec(db, {"Create Table MWPAT (\"Chart Number\" char(10), [Last Name] char(30), Age integer, Weight real)"});
        // The rows carry the edge cases read later: padding after Smith, NULL in both a text and a
        // number column, a negative age, and a real far outside the integer range.
        Exec(db, {"Insert Into MWPAT Values ('A1', 'Smith   ', 40, 70.5), ('B2', 'Jones', NULL, NULL),",
                  " ('C3', NULL, -3, 1e20)"});
    }
    // Built before SetUp creates MWPAT, so giving a query its SQL must not need the table to
    // exist. The Order By fixes rows 0, 1 and 2 as A1, B2 and C3, which the tests count on.
    TDbQuery patients{"qryPatients", db, {"Select *", "From MWPAT", "Order By \"Chart Number\""}};
};

TEST_F(QueryTest, FieldValuesAsTextAndInteger)
{
    struct Case {
        int row;
        const char* column;
        const char* text;
        std::int32_t integer;
    } cases[] = {
        {0, "Chart Number", "A1", -1},  // -1: not read as an integer
        {0, "last name", "Smith", -1},  // trailing spaces removed, letter case of the name ignored
        {0, "AGE", "40", 40},
        {0, "Weight", "70.5", 70},
        {2, "Last Name", "", -1},  // NULL
        {1, "Age", "", 0},
        {2, "Age", "-3", -3},
        {2, "Weight", "1e+20", -1},
    };
    patients.Open();
    for (const Case& c : cases) {
        patients.SetRecNo(c.row);
        EXPECT_EQ(patients.FieldAsText(c.column), c.text) << c.row << " " << c.column;
        // The marker skips the integer read altogether, so a case whose right answer is -1 could
        // not be tested with this table.
        if (c.integer != -1) {
            EXPECT_EQ(patients.FieldAsInteger(c.column), c.integer) << c.row << " " << c.column;
        }
    }
}

TEST_F(QueryTest, IntegerFromTextAndOutOfRange)
{
    // Conversion happens when a field is read, not at Open: after 'c' and 'd' fail, 'e' still
    // reads. Blanks round 17 are ignored, 3000000000 is above the 32-bit limit of 2147483647, and
    // -2.9 is cut towards zero to -2, not rounded to -3.
    TDbQuery query("qryNumbers", db, {"Select '  17 ' a, '' b, 'x1' c, 3000000000 d, -2.9 e, 1e20 f"});
    query.Open();
    EXPECT_EQ(query.FieldAsInteger("a"), 17);
    EXPECT_EQ(query.FieldAsInteger("b"), 0);
    EXPECT_EQ(ErrorOf([&] { query.FieldAsInteger("c"); }),
              "qryNumbers: 'x1' is not a valid integer value for field 'c'");
    EXPECT_EQ(ErrorOf([&] { query.FieldAsInteger("d"); }),
              "qryNumbers: '3000000000' is not a valid integer value for field 'd'");
    EXPECT_EQ(query.FieldAsInteger("e"), -2);
    EXPECT_EQ(ErrorOf([&] { query.FieldAsInteger("f"); }),
              "qryNumbers: '1e+20' is not a valid integer value for field 'f'");
}

TEST_F(QueryTest, NavigationStopsOnTheLastRow)
{
    patients.Open();
    EXPECT_EQ(patients.RecordCount(), 3);
    EXPECT_FALSE(patients.Eof());
    std::vector<std::string> seen;
    for (patients.First(); !patients.Eof(); patients.Next()) seen.push_back(patients.FieldAsText("Chart Number"));
    EXPECT_EQ(seen, (std::vector<std::string>{"A1", "B2", "C3"}));
    // The loop's third Next already set Eof while staying on C3. One more is harmless, and the
    // fields still read C3 rather than going blank.
    patients.Next();
    EXPECT_TRUE(patients.Eof());
    EXPECT_EQ(patients.FieldAsText("Chart Number"), "C3");
    patients.First();
    EXPECT_FALSE(patients.Eof());
    EXPECT_EQ(patients.FieldAsText("Chart Number"), "A1");
}

TEST_F(QueryTest, EmptyResultGivesEmptyFieldsAndIsAtEnd)
{
    TDbQuery none("qryNone", db, {"Select * From MWPAT Where Age > 100"});
    none.Open();
    EXPECT_EQ(none.RecordCount(), 0);
    EXPECT_TRUE(none.Eof());
    none.First();
    EXPECT_TRUE(none.Eof());
    EXPECT_EQ(none.FieldAsText("Last Name"), "");
    EXPECT_EQ(none.FieldAsInteger("Age"), 0);
    // Column names are known even without rows, so a misspelt field is still an error where a real
    // one reads as empty or 0.
    EXPECT_EQ(ErrorOf([&] { none.FieldAsText("Nope"); }), "qryNone: Field 'Nope' not found");
}

TEST_F(QueryTest, ResultIsFixedWhenOpened)
{
    patients.Open();
    patients.Next();
    // AA would sort between A1 and B2. Had the open result followed the table, the current row or
    // the count would shift.
    Exec(db, {"Insert Into MWPAT (\"Chart Number\") Values ('AA'), ('ZZ')"});
    Exec(db, {"Delete From MWPAT Where \"Chart Number\" = 'C3'"});
    EXPECT_EQ(patients.RecordCount(), 3);
    EXPECT_EQ(patients.FieldAsText("Chart Number"), "B2");
    std::vector<std::string> seen;
    for (patients.First(); !patients.Eof(); patients.Next()) seen.push_back(patients.FieldAsText("Chart Number"));
    EXPECT_EQ(seen, (std::vector<std::string>{"A1", "B2", "C3"}));

    patients.Close();
    patients.Open();
    // Three rows plus AA and ZZ, less C3, gives 4 once the query is opened again.
    EXPECT_EQ(patients.RecordCount(), 4);
}

TEST_F(QueryTest, OpeningAnOpenQueryKeepsItsResult)
{
    TDbQuery byAge("qryByAge", db, {"Select * From MWPAT Where Age = :age"});
    byAge.SetParam("age", 40);
    byAge.Open();
    byAge.SetParam("age", -3);
    // This Open does nothing because the query is active, so the new parameter waits. It survives
    // both Close calls and takes effect at the next Open, which finds C3.
    byAge.Open();
    EXPECT_EQ(byAge.FieldAsText("Chart Number"), "A1");
    byAge.Close();
    byAge.Close();
    byAge.Open();
    EXPECT_EQ(byAge.FieldAsText("Chart Number"), "C3");
}

TEST_F(QueryTest, ClosedQueryRefusesResultOperations)
{
    EXPECT_FALSE(patients.Active());
    // Eof answers on a closed query instead of raising an error, so a loop that tests it first
    // simply does not run.
    EXPECT_TRUE(patients.Eof());
    EXPECT_EQ(ErrorOf([&] { patients.RecordCount(); }), "qryPatients: The query is not open");
    EXPECT_EQ(ErrorOf([&] { patients.FieldAsText("Age"); }), "qryPatients: The query is not open");
    EXPECT_EQ(ErrorOf([&] { patients.Next(); }), "qryPatients: The query is not open");
}

TEST_F(QueryTest, EngineErrorsCarryTheQueryName)
{
    // SQLite can read an unknown double-quoted name as a string. The second case would then
    // compare the text Nope with the chart numbers and return all three rows instead of failing.
    struct Case {
        std::vector<std::string> sql;
        const char* error;
    } cases[] = {
        {{"Select \"Nope\" From MWPAT"}, "qryBad: no such column: Nope"},
        {{"Select *", "From MWPAT", "Where", " \"Nope\" not in", "(Select \"Chart Number\" From MWPAT)"},
         "qryBad: no such column: Nope"},
        {{"Select * From MWNONE"}, "qryBad: no such table: MWNONE"},
        {{"Selec 1"}, "qryBad: near \"Selec\": syntax error"},
    };
    for (const Case& c : cases) {
        TDbQuery bad("qryBad", db, c.sql);
        EXPECT_EQ(ErrorOf([&] { bad.Open(); }), c.error);
        EXPECT_EQ(ErrorOf([&] { bad.ExecSQL(); }), c.error);
        EXPECT_FALSE(bad.Active());
    }
}

// Only a refusal by a constraint is of the constraint kind, which a caller
// may drop and go on; the kind stays when the query's name is put before
// the engine's message.
TEST_F(QueryTest, ARefusalByAConstraintIsToldApartFromOtherErrors)
{
    Exec(db, {"Create Table K (a integer Not Null, b integer Check (b > 0))"});
    Exec(db, {"Create Unique Index K_a On K (a)"});
    // Raise(Abort) in a trigger counts as a constraint refusal, and its own text becomes the
    // message.
    Exec(db, {"Create Trigger K_refuse Before Insert On K When NEW.a = 9 Begin Select Raise(Abort, 'refused'); End"});
    Exec(db, {"Insert Into K Values (1, 1)"});
    // The last three fail for other reasons: abs of the lowest 64-bit integer has no positive
    // counterpart, one value is given for two columns, and KK does not exist.
    struct Case {
        const char* sql;
        const char* error;
        DbErrorKind kind;
    } cases[] = {
        {"Insert Into K Values (1, 1)", "qryAdd: UNIQUE constraint failed: K.a", DbErrorKind::Constraint},
        {"Insert Into K Values (NULL, 1)", "qryAdd: NOT NULL constraint failed: K.a", DbErrorKind::Constraint},
        {"Insert Into K Values (2, 0)", "qryAdd: CHECK constraint failed: b > 0", DbErrorKind::Constraint},
        {"Insert Into K Values (9, 1)", "qryAdd: refused", DbErrorKind::Constraint},
        {"Insert Into K Values (abs(-9223372036854775807 - 1), 1)", "qryAdd: integer overflow", DbErrorKind::Other},
        {"Insert Into K Values (1)", "qryAdd: table K has 2 columns but 1 values were supplied", DbErrorKind::Other},
        {"Insert Into KK Values (1, 1)", "qryAdd: no such table: KK", DbErrorKind::Other},
    };
    for (const Case& c : cases) {
        TDbQuery add("qryAdd", db, {c.sql});
        // Both ways of running the statement must give the same text and kind, on one object that
        // has already failed once.
        for (auto run : {&TDbQuery::ExecSQL, &TDbQuery::Open}) {
            try {
                (add.*run)();
                ADD_FAILURE() << c.sql << " was taken";
            } catch (const DbError& error) {
                EXPECT_EQ(std::string(error.what()), c.error);
                EXPECT_EQ(error.kind(), c.kind) << c.sql;
            }
        }
    }
    // Just the seed row is left after fourteen refused attempts.
    EXPECT_EQ(Column(db, {"Select a From K"}, "a"), (std::vector<std::string>{"1"}));
}

TEST_F(QueryTest, ExecuteRunsAfreshAndDropsResults)
{
    // Unquoted True is SQLite's 1, hence the text 1 in Last Name. The second ExecSQL needs no
    // Close before it to pick up the new chart value.
    TDbQuery add("qryAdd", db, {"Insert Into MWPAT (\"Chart Number\", \"Last Name\") Values (:chart, True)"});
    for (const char* chart : {"X1", "X2"}) {
        add.SetParam("chart", chart);
        add.ExecSQL();
    }
    EXPECT_EQ(Column(db, {"Select * From MWPAT Where \"Chart Number\" like 'X%' Order By 1"}, "Last Name"),
              (std::vector<std::string>{"1", "1"}));

    TDbQuery select("qrySelect", db, {"Select * From MWPAT"});
    select.ExecSQL();
    EXPECT_FALSE(select.Active());
}

TEST_F(QueryTest, StatementLinesEndInCarriageReturnLineFeed)
{
    // The SQL comment runs to the end of its line. Joined with blanks instead, it would swallow
    // the From and Where.
    TDbQuery query("qryLines", db, {"Select Age -- the age", "From MWPAT", "Where Age = 40"});
    EXPECT_EQ(query.SqlText(), "Select Age -- the age\r\nFrom MWPAT\r\nWhere Age = 40\r\n");
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);
}

// A statement written as one text (by a user, a test, a script) becomes the
// lines of a query object: split at LF and CR LF, nothing else dropped.
TEST(SqlLinesTest, SplitsAtEachLineEnd)
{
    // One CR directly before an LF belongs to the line end, and other CRs stay in the text. A
    // final line end leaves an empty last line, and empty text is one empty line.
    const struct {
        std::string statement;
        std::vector<std::string> lines;
    } cases[] = {
        {"Select 1", {"Select 1"}},
        {"Select 1\nFrom T", {"Select 1", "From T"}},
        {"Select 1\r\nFrom T\r\n", {"Select 1", "From T", ""}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\rb\r\r\n", {"a\rb\r", ""}},
        {"", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(SqlLines(c.statement), c.lines) << c.statement;
    // Joining ends each line with CR LF, the last included, so the blank line is kept but the 4
    // bytes come back as 8.
    EXPECT_EQ(JoinSqlLines(SqlLines("a\n\nb")), "a\r\n\r\nb\r\n");
}

TEST_F(QueryTest, GridAccessByPosition)
{
    patients.Open();
    ASSERT_EQ(patients.FieldCount(), 4);
    EXPECT_EQ(patients.FieldName(1), "Last Name");
    // Widths come from the declared char(10) and char(30); the integer column has none and gives
    // 0.
    EXPECT_EQ(patients.FieldDisplayWidth(0), 10);
    EXPECT_EQ(patients.FieldDisplayWidth(1), 30);
    EXPECT_EQ(patients.FieldDisplayWidth(2), 0);
    // Row first, then column, both counted from 0.
    EXPECT_EQ(patients.CellAsText(2, 0), "C3");
    EXPECT_EQ(patients.CellAsText(0, 1), "Smith");
    patients.SetRecNo(1);
    EXPECT_EQ(patients.RecNo(), 1);
    EXPECT_EQ(patients.FieldAsText("Chart Number"), "B2");
    // Rows run from 0 to 2, so 3 is the first number refused.
    EXPECT_EQ(ErrorOf([&] { patients.SetRecNo(3); }), "qryPatients: Row 3 is outside the result");
}

}  // namespace
