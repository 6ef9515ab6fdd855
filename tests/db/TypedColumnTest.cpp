// Typed columns: whole numbers within 32 bits in integer columns, empty texts
// stored as no value in number and date columns, anything else not of the
// column's type refused with a message naming table, column and value.
#include "db/ColumnSwitchStatement.h"
#include "tests/db/DbFixture.h"

namespace {

struct TypedCase {
    const char* column;
    const char* written;  // an SQL literal
    const char* stored;   // typeof and value as read back, or "" when refused
    const char* refusal;  // part of the message when refused
};

const TypedCase kCases[] = {
    {"i", "12", "integer 12", ""},
    {"i", "'12'", "integer 12", ""},
    {"i", "-2147483648", "integer -2147483648", ""},
    {"i", "''", "null", ""},
    {"i", "'abc'", "", "'abc' is refused: T.\"i\" holds whole numbers from -2147483648 to 2147483647"},
    {"i", "2147483648", "", "2147483648 is refused: T.\"i\" holds whole numbers"},
    {"i", "1.5", "", "1.5 is refused"},
    {"a", "''", "null", ""},
    {"a", "'x'", "", "'x' is refused: T.\"a\""},
    {"l", "True", "integer 1", ""},
    {"l", "2", "", "2 is refused: T.\"l\" holds logical values (True or False)"},
    {"n", "'10.25'", "real 10.25", ""},
    {"n", "''", "null", ""},
    {"n", "'ten'", "", "'ten' is refused: T.\"n\" holds numbers"},
    {"d", "'2024-02-29'", "text 2024-02-29", ""},
    {"d", "''", "null", ""},
    {"d", "'2023-02-29'", "", "'2023-02-29' is refused: T.\"d\" holds dates (YYYY-MM-DD)"},
    {"ts", "'2024-05-01 13:45:00'", "text 2024-05-01 13:45:00", ""},
    {"ts", "'yesterday'", "", "'yesterday' is refused: T.\"ts\" holds dates and times (YYYY-MM-DD HH:MM:SS)"},
    {"c", "42", "text 42", ""},
};

class TypedColumnTest : public DictionaryTest {
protected:
    void SetUp() override
    {
        DictionaryTest::SetUp();
        Exec(db, {"Create Table T (k char(5), i integer, a Autoinc, l logical, n numeric(10,2), d date, ts timestamp, "
                  "c char(5))"});
        Exec(db, ColumnSwitchLines("T", "a", SwitchTo::Integer));
    }

    std::string Stored(const std::string& column)
    {
        auto values =
            Column(db, {"Select typeof(" + column + ") || ' ' || coalesce(" + column + ", '') v From T"}, "v");
        return values.empty() ? "no row" : values[0];
    }
};

TEST_F(TypedColumnTest, InsertsAreCheckedColumnByColumn)
{
    for (const TypedCase& c : kCases) {
        SCOPED_TRACE(std::string(c.column) + " <- " + c.written);
        Exec(db, {"Delete From T"});
        std::string error = ErrorOf(
            [&] { Exec(db, {std::string("Insert Into T (k, ") + c.column + ") Values ('row', " + c.written + ")"}); });
        if (*c.refusal) {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            EXPECT_EQ(Stored(c.column), "no row");
        } else {
            EXPECT_EQ(error, "no error");
            EXPECT_EQ(Stored(c.column), c.stored);
        }
    }
}

TEST_F(TypedColumnTest, UpdatesAreCheckedButAValueStoredEarlierMayStay)
{
    Exec(db, {"Insert Into T (k, i, d) Values ('row', 1, '2024-01-01')"});

    EXPECT_NE(ErrorOf([&] { Exec(db, {"Update T Set i = 'one'"}); }).find("'one' is refused: T.\"i\""),
              std::string::npos);
    Exec(db, {"Update T Set d = ''"});
    EXPECT_EQ(Stored("d"), "null");

    // A value written by another program, which knows nothing of the checks,
    // does not stop changes to the row's other columns.
    db.Disconnect();
    RawSql(path, "INSERT INTO T (k, i) VALUES ('old', 'abc')");
    EXPECT_EQ(ErrorOf([&] { Exec(db, {"Update T Set k = 'moved' Where k = 'old'"}); }), "no error");
}

TEST_F(TypedColumnTest, TheChecksLeaveTheFileItselfUnchanged)
{
    // While this connection checks what it writes, another program writes a
    // value the checks refuse into the same file: nothing of them is in it.
    EXPECT_NE(ErrorOf([&] { Exec(db, {"Insert Into T (k, i) Values ('ours', 'abc')"}); }), "no error");
    RawSql(path, "INSERT INTO T (k, i) VALUES ('other', 'abc')");
    EXPECT_EQ(Column(db, {"Select k From T"}, "k"), std::vector<std::string>{"other"});
    // The file holds no trigger at all (the Autoinc column is switched to integer).
    EXPECT_EQ(Column(db, {"Select count(*) n From sqlite_master Where type = 'trigger'"}, "n"),
              std::vector<std::string>{"0"});
}

}  // namespace
