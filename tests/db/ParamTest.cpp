// Named parameters: found in the statement text, bound by name regardless of
// letter case, one value per name, and typed by declaration or first value.
#include "tests/db/DbFixture.h"

namespace {

// Binds values into a table of untyped columns and reads back, with typeof, the kind the engine
// really stored.
class ParamTest : public DictionaryTest {
protected:
    void SetUp() override
    {
        DictionaryTest::SetUp();
        Exec(db, {"Create Table T (a, b, c)"});  // no declared types: values keep the kind they are bound with
    }
    // The stored row as "type:value" per column.
    std::vector<std::string> storedRow()
    {
        // In SQL, joining NULL to a text gives NULL, so a NULL in a or b reads as an empty text,
        // not as "null:". Column c returns its type alone.
        TDbQuery read("read", db, {"Select typeof(a) || ':' || a a, typeof(b) || ':' || b b, typeof(c) c From T"});
        read.Open();
        return {read.FieldAsText("a"), read.FieldAsText("b"), read.FieldAsText("c")};
    }
};

TEST_F(ParamTest, NameWrittenTwiceTakesOneValue)
{
    // :chart and :Chart are one parameter, so setting CHART once fills both a and c, while :CAS is
    // filled through "cas".
    TDbQuery add("qryAddCase", db, {"Insert Into T (a, b, c)", "Values", " (:chart, :CAS, :Chart)"});
    add.SetParam("CHART", "P001");
    add.SetParam("cas", 7);
    add.ExecSQL();
    EXPECT_EQ(storedRow(), (std::vector<std::string>{"text:P001", "integer:7", "text"}));
}

TEST_F(ParamTest, KindOfAParameter)
{
    // Each case fills the parameter v in its own way and names the kind and value that must arrive
    // in column a.
    struct Case {
        const char* name;
        std::function<void(TDbQuery&)> fill;
        const char* stored;
    } cases[] = {
        {"text", [](TDbQuery& q) { q.SetParam("v", "12"); }, "text:12"},
        {"integer", [](TDbQuery& q) { q.SetParam("v", 12); }, "integer:12"},
        {"date and time",
         [](TDbQuery& q) {
             q.SetParam("v", DbDateTime{2024, 5, 6, 7, 8, 9});
         },
         "text:2024-05-06 07:08:09"},
        {"first value decides: integer, then text",
         [](TDbQuery& q) {
             q.SetParam("v", 1);
             // The first value made v an integer, so this text is converted: the blanks around it
             // are dropped and 42 is stored as a number.
             q.SetParam("v", " 42 ");
         },
         "integer:42"},
        {"first value decides: text, then integer",
         [](TDbQuery& q) {
             q.SetParam("v", "x");
             // Here the first value made v a text, so the number is stored as the text -5.
             q.SetParam("v", -5);
         },
         "text:-5"},
        {"declared text stays text",
         [](TDbQuery& q) {
             q.DeclareParam("v", DbParamType::Text);
             q.SetParam("v", 9);
         },
         "text:9"},
        {"declared integer takes a number text",
         [](TDbQuery& q) {
             q.DeclareParam("v", DbParamType::Integer);
             q.SetParam("v", "31");
         },
         "integer:31"},
        {"declared date and time takes ISO text",
         [](TDbQuery& q) {
             q.DeclareParam("v", DbParamType::DateTime);
             // A date without a time is completed to midnight before it is stored.
             q.SetParam("v", "2024-01-02");
         },
         "text:2024-01-02 00:00:00"},
        {"never given", [](TDbQuery&) {}, "null:"},
    };
    for (const Case& c : cases) {
        // storedRow reads just the first row, so the row of the case before has to go.
        Exec(db, {"Delete From T"});
        // A new query for each case, because a parameter keeps the kind its first value gave it.
        TDbQuery add("qryAdd", db, {"Insert Into T (a) Values (:v)"});
        c.fill(add);
        add.ExecSQL();
        // "null:" in the table of cases stands for a NULL, which storedRow returns as an empty
        // text.
        EXPECT_EQ(storedRow()[0], std::string(c.stored) == "null:" ? "" : c.stored) << c.name;
    }
}

TEST_F(ParamTest, ValuesThatDoNotFitTheKindAreRefused)
{
    TDbQuery add("qryAdd", db, {"Insert Into T (a, b) Values (:n, :d)"});
    // This first value fixes n as an integer; the texts given to it below must then convert.
    add.SetParam("n", 1);
    add.DeclareParam("d", DbParamType::DateTime);
    EXPECT_EQ(ErrorOf([&] { add.SetParam("n", "abc"); }),
              "qryAdd: 'abc' is not a valid integer value for parameter 'n'");
    // All digits, but beyond 2147483647, the largest 32-bit integer, so it is refused and not cut
    // down to fit.
    EXPECT_EQ(ErrorOf([&] { add.SetParam("n", "3000000000"); }),
              "qryAdd: '3000000000' is not a valid integer value for parameter 'n'");
    EXPECT_EQ(ErrorOf([&] { add.SetParam("d", "yesterday"); }),
              "qryAdd: 'yesterday' is not a valid date and time for parameter 'd'");
    // A text parameter takes an integer by writing it out, but a date and time has no such
    // conversion.
    EXPECT_EQ(ErrorOf([&] { add.SetParam("d", 5); }),
              "qryAdd: An integer cannot be given to the date and time parameter 'd'");
}

TEST_F(ParamTest, OnlyColonNamesOutsideTextsAndQuotedNamesAreParameters)
{
    // The colons in ':a', ":b" and [:c] belong to a text and two quoted names, which leaves :real
    // as the one parameter. The query is never opened here; only the names are tried.
    TDbQuery query("qryCase", db, {"Select ':a' a, \":b\" b, [:c] c", "From T", "Where a = :real"});
    EXPECT_EQ(ErrorOf([&] { query.SetParam("a", "x"); }), "qryCase: Parameter 'a' not found");
    EXPECT_EQ(ErrorOf([&] { query.SetParam("c", 1); }), "qryCase: Parameter 'c' not found");
    EXPECT_EQ(ErrorOf([&] { query.DeclareParam("b", DbParamType::Text); }), "qryCase: Parameter 'b' not found");
    query.SetParam("REAL", "x");
}

TEST_F(ParamTest, NewStatementHasItsOwnParameters)
{
    TDbQuery query("qryCase", db, {"Select * From T Where a = :old"});
    // The new text brings a new set of parameters: "old" is gone, even though it was never given a
    // value.
    query.SetSql({"Select * From T Where a = :new"});
    EXPECT_EQ(ErrorOf([&] { query.SetParam("old", 1); }), "qryCase: Parameter 'old' not found");
    query.SetParam("new", 1);
    query.Open();
    // T is empty in this test, so no rows is the right answer; the point is that the new statement
    // runs with its own parameter bound.
    EXPECT_EQ(query.RecordCount(), 0);
}

}  // namespace
