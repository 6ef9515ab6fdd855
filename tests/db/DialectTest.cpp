// Statements written the way the repair passes write them: quoted and
// bracketed names, aliases, True and False, named parameters, CR LF lines.
#include "tests/db/DbFixture.h"

namespace {

// Three cases and one known carrier, with names that hold spaces and # signs, so that statements
// must quote or bracket them.
class DialectTest : public DictionaryTest {
protected:
    void SetUp() override
    {
        DictionaryTest::SetUp();
        Exec(
            db,
            {"Create Table MWCAS (\"Case Number\" Autoinc, \"Chart Number\" char(10),",
             " \"Insurance Carrier #1\" char(5), \"Insurance Carrier #2\" char(5), \"Insurance Carrier #3\" char(5))"});
        Exec(db, {"Create Table MWINS (Code char(5) not null unique, Name char(40), InActive logical)"});
        Exec(db,
             {"Create Table MWPHY (Code char(5) not null unique, \"Last Name\" char(30), [Date Modified] timestamp)"});
        // Autoinc numbers these rows 1, 2 and 3 in the order given, and the tests look cases up by
        // those numbers.
        Exec(db, {"Insert Into MWCAS (\"Chart Number\", \"Insurance Carrier #1\", \"Insurance Carrier #3\") Values",
                  " ('A', 'I1', 'I1'), ('B', '', NULL), ('C', 'OK', 'I3')"});
        // OK is the one known carrier, which leaves I1 and I3 without a row in MWINS.
        Exec(db, {"Insert Into MWINS (Code) Values ('OK')"});
    }
};

TEST_F(DialectTest, CarrierSearchAndInsert)
{
    // The first carrier column holds I1, an empty text and OK. The empty text falls to the <> ''
    // condition and OK is found in MWINS, so one row is left: I1.
    TDbQuery search("qryOrphanIns1", db,
                    {"Select Distinct", " \"Insurance Carrier #1\" Code", "From MWCAS", "Where",
                     " \"Insurance Carrier #1\" <> ''", " and", " \"Insurance Carrier #1\" is not null", " and ",
                     " \"Insurance Carrier #1\" not in", "(Select \"Code\" From MWINS)"});
    TDbQuery add(
        "qryAddIns", db,
        {"Insert Into MWINS", " (\"Code\", \"Name\", InActive)", "Values", " (:cod, 'Orphaned Insurance', True)"});
    search.Open();
    ASSERT_EQ(search.RecordCount(), 1);
    // The column alias is Code and the field is asked for as "code": field names ignore letter
    // case, as parameter names do.
    add.SetParam("cod", search.FieldAsText("code"));
    add.ExecSQL();
    EXPECT_EQ(Column(db, {"Select * From MWINS Where InActive = True"}, "Name"),
              std::vector<std::string>{"Orphaned Insurance"});
}

TEST_F(DialectTest, LookUpByBracketedLowerCaseNames)
{
    TDbQuery lookUp("qryCase", db, {"Select * from mwcas", "where", " [case number] = :cas"});
    // Case 3 is the row of chart C, whose third carrier is I3.
    lookUp.SetParam("cas", 3);
    lookUp.Open();
    EXPECT_EQ(lookUp.FieldAsText("Insurance Carrier #3"), "I3");
    lookUp.Close();
    // The same query is closed, given a new value and opened again. No case has number 99, and a
    // field read from the empty result gives an empty text, not an error.
    lookUp.SetParam("cas", 99);
    lookUp.Open();
    EXPECT_EQ(lookUp.FieldAsText("Insurance Carrier #1"), "");
}

TEST_F(DialectTest, DateTimeStampIsStoredAsIsoText)
{
    TDbQuery add(
        "qryAddProv", db,
        {"Insert Into MWPHY", " (\"Code\", \"Last Name\", [Date Modified])", " Values", " (:cod, 'Lost', :dat)"});
    // The kind is declared before a value is given, the order in which the declaration decides how
    // the value is taken.
    add.DeclareParam("dat", DbParamType::DateTime);
    add.SetParam("cod", "P1");
    add.SetParam("dat", DbDateTime{2024, 3, 4, 15, 16, 17});
    add.ExecSQL();
    EXPECT_EQ(Column(db, {"Select \"Date Modified\" d From MWPHY"}, "d"),
              std::vector<std::string>{"2024-03-04 15:16:17"});
    // The engine's own date() gives NULL for text it cannot read, so a date here shows that the
    // stored form also works inside SQL.
    EXPECT_EQ(Column(db, {"Select date(\"Date Modified\") d From MWPHY"}, "d"), std::vector<std::string>{"2024-03-04"});
}

}  // namespace
