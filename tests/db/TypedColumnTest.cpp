// Typed columns on the local engine: the cases both engines share
// (TypedColumnCases.h), checked where the local engine keeps each value, and
// what becomes of values written by another program.
#include "db/ColumnSwitchStatement.h"
#include "tests/db/TypedColumnCases.h"

namespace {

class TypedColumnTest : public DictionaryTest {
protected:
    void SetUp() override
    {
        DictionaryTest::SetUp();
        CreateTypedTable(db);
    }
};

TEST_F(TypedColumnTest, InsertsAreCheckedColumnByColumn)
{
    // A value is stored as its column's type, not as the text it was written as.
    ExpectTypedCasesOnInsert(db, WrittenAs::EveryWay, [&](const TypedCase& c) {
        EXPECT_EQ(Column(db, {std::string("Select typeof(") + c.column + ") v From T"}, "v"),
                  std::vector<std::string>{c.localStorage});
    });
}

// An Autoinc column switched to integer is checked as an integer column; on
// the local engine it also takes no value (the server keeps it required).
TEST_F(TypedColumnTest, AnAutoincColumnSwitchedToIntegerIsCheckedAsAnInteger)
{
    Exec(db, {"Create Table A (k char(5), a Autoinc)"});
    Exec(db, ColumnSwitchLines("A", "a", SwitchTo::Integer));
    Exec(db, {"Insert Into A (k, a) Values ('none', '')"});
    EXPECT_EQ(Column(db, {"Select typeof(a) v From A"}, "v"), std::vector<std::string>{"null"});
    EXPECT_EQ(ErrorOf([&] { Exec(db, {"Insert Into A (k, a) Values ('text', 'x')"}); }),
              "exec: 'x' is refused: A.\"a\" holds whole numbers from -2147483648 to 2147483647");
}

TEST_F(TypedColumnTest, UpdatesAreCheckedButAValueStoredEarlierMayStay)
{
    Exec(db, {"Insert Into T (k, i, d) Values ('row', 1, '2024-01-01')"});

    EXPECT_NE(ErrorOf([&] { Exec(db, {"Update T Set i = 'one'"}); }).find("'one' is refused: T.\"i\""),
              std::string::npos);
    Exec(db, {"Update T Set d = ''"});
    EXPECT_EQ(StoredIn(db, "d"), "(null)");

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
    // The file holds no trigger at all.
    EXPECT_EQ(Column(db, {"Select count(*) n From sqlite_master Where type = 'trigger'"}, "n"),
              std::vector<std::string>{"0"});
}

}  // namespace
