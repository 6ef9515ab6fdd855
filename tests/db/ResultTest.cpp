// Results are kept compact: texts short and long, numbers and NULLs, and
// results of many rows read back exactly as the engine gave them; a query
// run again after its table changed reports the table's new columns.
#include "tests/db/DbFixture.h"

namespace {

class ResultTest : public DictionaryTest {
protected:
    void SetUp() override
    {
        DictionaryTest::SetUp();
        Exec(db, {"Create Table T (v, w)"});
    }
};

TEST_F(ResultTest, ValuesOfEverySizeReadBackUnchanged)
{
    // The texts of 14 and 15 bytes lie on either side of a length step, and the two whole numbers
    // are the ends of the signed 64-bit range. The long text is written with three trailing blanks
    // and expected without them. NULL reads back as an empty text, just as '' does, so the two
    // cannot be told apart here.
    const struct {
        const char* literal;
        const char* text;
    } cases[] = {
        {"''", ""},
        {"'fourteen bytes'", "fourteen bytes"},
        {"'fifteen bytes..'", "fifteen bytes.."},
        {"'a description well beyond the short texts   '", "a description well beyond the short texts"},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"2.5", "2.5"},
        {"NULL", ""},
    };
    for (const auto& c : cases) Exec(db, {std::string("Insert Into T (v) Values (") + c.literal + ")"});

    std::vector<std::string> expected;
    for (const auto& c : cases) expected.emplace_back(c.text);
    // Ordering by rowid returns the rows as they were inserted, so row i answers case i; comparing
    // whole vectors also catches a row too few or too many.
    EXPECT_EQ(Column(db, {"Select v From T Order By rowid"}, "v"), expected);
}

TEST_F(ResultTest, ManyRowsReadBackInOrder)
{
    // n starts at 1 and adds a row while x is below 3000, so the last step turns 2999 into 3000.
    Exec(db, {"Insert Into T", "With Recursive n(x) As (Select 1 Union All Select x + 1 From n Where x < 3000)",
              "Select x, 'a long text for row number ' || x From n"});
    TDbQuery rows("qryRows", db, {"Select v, w From T Order By v"});
    rows.Open();
    ASSERT_EQ(rows.RecordCount(), 3000);
    for (int row = 0; row < 3000; ++row) {
        ASSERT_EQ(rows.FieldAsInteger("v"), row + 1);
        ASSERT_EQ(rows.FieldAsText("w"), "a long text for row number " + std::to_string(row + 1));
        rows.Next();
    }
    EXPECT_TRUE(rows.Eof());
}

TEST_F(ResultTest, ColumnsFollowTheTableFromOneRunToTheNext)
{
    // One query object serves both passes, so column names kept from an earlier run would show up
    // as "w" after the rename.
    TDbQuery all("qryAll", db, {"Select * From T"});
    for (bool withRow : {false, true}) {
        SCOPED_TRACE(withRow ? "a row" : "no row");
        if (withRow) Exec(db, {"Insert Into T (v) Values (1)"});
        all.Open();
        ASSERT_EQ(all.FieldCount(), 2);
        all.Close();
        Exec(db, {"Alter Table T Rename Column w To renamed"});
        all.Open();
        ASSERT_EQ(all.FieldCount(), 2);
        EXPECT_EQ(all.FieldName(1), "renamed");
        all.Close();
        // Puts the name back, because the second pass renames w again.
        Exec(db, {"Alter Table T Rename Column renamed To w"});
    }
}

}  // namespace
