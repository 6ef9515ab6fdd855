// Codes stored with trailing blanks, and values of the wrong type, as a run
// meets them in a practice.
#include "tests/repair/RepairFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Writes a row as another program would, without the engine's checks.
void WriteAsAnotherProgram(const std::string& dictionary, const std::string& sql)
{
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_EQ(sqlite3_open(dictionary.c_str(), &db), SQLITE_OK);
    // An EXPECT rather than an ASSERT, so that the handle is still closed when the statement
    // fails.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// One kind of code, with the rows that name a missing parent by it. The lambdas capture nothing,
// which is what lets them convert to the plain function pointer.
struct PaddedCase {
    const char* name;
    RepairStep step;
    const char* parentCount;  // counts the placeholders of the step's table
    void (*add)(PracticeDatabase&);
};

// Three of the rows store a code both padded and plain, such as 'AET  ' and 'AET', which must end
// as one placeholder and not two. The procedure row has the padded form alone, so its placeholder
// must still be found under the plain '99999'.
const PaddedCase kPaddedCases[] = {
    {"chart", RepairStep::Charts, "Select count(*) From MWPAT Where \"Chart Number\" = 'GONE0001'",
     [](PracticeDatabase& p) {
         p.AddTransaction("GONE0001  ", 0);
         p.AddTransaction("GONE0001", 0);
     }},
    {"carrier", RepairStep::Insurance, "Select count(*) From MWINS Where \"Code\" = 'AET'",
     [](PracticeDatabase& p) {
         p.AddCase(1, "AAA001", "AET  ");
         p.AddCase(2, "AAA001", "AET");
     }},
    {"procedure", RepairStep::ProcedureCodes, "Select count(*) From MWPRO Where \"Code 1\" = '99999'",
     [](PracticeDatabase& p) { p.AddTransaction("AAA001", 0, "99999  "); }},
    {"provider", RepairStep::Providers, "Select count(*) From MWPHY Where \"Code\" = 'DR1'",
     [](PracticeDatabase& p) {
         p.AddTransaction("AAA001", 0, "99213", "A", "DR1  ");
         p.AddTransaction("AAA001", 0, "99213", "A", "DR1");
     }},
};

class PaddedCodes : public BothEngines {};
RUN_ON_BOTH_ENGINES(PaddedCodes);

TEST_P(PaddedCodes, APaddedCodeIsRepairedOnceAndASecondRunFindsNothing)
{
    for (const PaddedCase& c : kPaddedCases) {
        SCOPED_TRACE(c.name);
        // A new practice for each case, so that the counts below see no rows of the case before.
        PracticeDatabase practice(GetParam());
        c.add(practice);

        const auto first = RunRepair(practice.DictionaryPath(), {c.step});
        // If the placeholder's key did not match the padded rows, this run would report them as
        // orphans again.
        const auto second = RunRepair(practice.DictionaryPath(), {c.step});

        EXPECT_EQ(first.placeholders.size(), 1u);
        EXPECT_TRUE(second.placeholders.empty());
        EXPECT_EQ(practice.Select(c.parentCount), (Rows{{"1"}}));
        // The line is checked when the step wrote one. The blank in "1 " keeps a count such as 10
        // from passing.
        if (first.lines.count(c.step)) {
            EXPECT_EQ(first.lines.at(c.step).substr(0, 2), "1 ");
        }
    }
}

TEST_P(PaddedCodes, AChartPaddedWithBlanksIsNoOrphanWhenThePatientExists)
{
    PracticeDatabase practice(GetParam());
    practice.Insert("MWPAT", {{"Chart Number", "NELSA000"}, {"Last Name", "Nelson"}});
    // The transaction's chart has two trailing blanks and the case's has one, so both tables that
    // the step reads charts from are tried against the unpadded patient.
    practice.AddTransaction("NELSA000  ", 0);
    practice.AddCase(1, "NELSA000 ");

    const auto run = RunRepair(practice.DictionaryPath(), {RepairStep::Charts});

    EXPECT_TRUE(run.placeholders.empty());
    EXPECT_EQ(practice.Select("Select count(*) From MWPAT"), (Rows{{"1"}}));
}

TEST(TypedValues, AClaimWithoutACaseStoresNoCaseNumber)
{
    PracticeDatabase practice;
    // The row leaves out its case number, so claim 7 is missing and has no case to take over.
    practice.Insert("MWTRN", {{"Chart Number", "AAA001"}, {"Claim Number", 7}});

    RunRepair(practice.DictionaryPath(), {RepairStep::Claims});

    // typeof tells a stored NULL from a 0 or an empty text, which a comparison of values could
    // blur.
    EXPECT_EQ(practice.Select("Select typeof(\"Case Number\") From MWCLA Where \"Claim Number\" = 7"),
              (Rows{{"null"}}));
}

TEST(TypedValues, AValueOfTheWrongTypeEndsThePassWithAMessageNamingIt)
{
    struct Case {
        const char* row;
        RepairStep step;
        const char* message;
    };
    const Case cases[] = {
        {"INSERT INTO MWTRN (\"Chart Number\", \"Case Number\") VALUES ('AAA001', 'abc')", RepairStep::Cases,
         "qryAddCase: 'abc' is refused: MWCAS.\"Case Number\" holds whole numbers from -2147483648 to 2147483647"},
        {"INSERT INTO MWTRN (\"Chart Number\", \"Claim Number\") VALUES ('AAA001', 3000000000)", RepairStep::Claims,
         "qryAddClaim: 3000000000 is refused: MWCLA.\"Claim Number\" holds whole numbers"},
    };
    // SQLite keeps 'abc' as text in an integer column and stores 3000000000 although it is above
    // 2147483647, so both rows reach the repair, and it is the placeholder's insert that refuses
    // them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        PracticeDatabase practice;
        WriteAsAnotherProgram(practice.DictionaryPath(), c.row);

        // Stays empty when the run throws nothing, and the comparison below then fails.
        std::string error;
        try {
            RunRepair(practice.DictionaryPath(), {c.step});
        } catch (const std::exception& e) {
            error = e.what();
        }

        // Compares the start of the error alone, because more text may follow the part given in
        // the table.
        EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message);
        // The failed pass must not leave the key column switched to plain integers: the practice's
        // next insert relies on the engine to number it.
        EXPECT_EQ(practice.Connection().ColumnType(c.step == RepairStep::Cases ? "MWCAS" : "MWCLA",
                                                   c.step == RepairStep::Cases ? "Case Number" : "Claim Number"),
                  "Autoinc");
    }
}

}  // namespace
