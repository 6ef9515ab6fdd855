// Keys without a value. A case or claim number that holds no value (NULL, or
// an empty text or blanks alone) names no parent: its row is passed over,
// nothing inserted or counted. A code (chart, procedure code, provider) is
// text, and its empty text is a code like any other, which gets its
// placeholder under that key; carriers without a value are never searched.
// Either way, no placeholder is made without a key, and the next run finds
// nothing to stop at. Another program writes the rows, past the engine's
// checks: an empty text in an integer column can only be stored that way,
// and only on the local server.
#include "tests/repair/RepairFixture.h"

#include "db/TDbConnection.h"
#include "db/TDbQuery.h"
#include "repair/CaseChartStatements.h"
#include "repair/ParentKeyCheck.h"

#include <gtest/gtest.h>

namespace {

class KeyWithoutValue : public BothEngines {};
RUN_ON_BOTH_ENGINES(KeyWithoutValue);

struct KeylessCase {
    const char* name;
    bool localOnly;  // a value only the local server's integer columns hold
    RepairStep step;
    std::vector<std::string> rows;  // as another program writes them
    const char* table;              // where the step's placeholders go
    std::vector<std::string> keys;  // the placeholders expected, by their first key
};

std::string Transaction(const std::string& columns, const std::string& values)
{
    return "INSERT INTO MWTRN (\"Chart Number\", " + columns + ") VALUES ('AAA001', " + values + ")";
}

const std::string kCaseWithChart = "INSERT INTO MWCAS (\"Chart Number\") VALUES ";

const KeylessCase kKeylessCases[] = {
    {"an empty case number", true, RepairStep::Cases, {Transaction("\"Case Number\"", "''")}, "MWCAS", {}},
    {"a case number of blanks", true, RepairStep::Cases, {Transaction("\"Case Number\"", "'   '")}, "MWCAS", {}},
    {"no case number, beside a missing case",
     false,
     RepairStep::Cases,
     {Transaction("\"Case Number\"", "NULL"), Transaction("\"Case Number\"", "5")},
     "MWCAS",
     {"5"}},
    {"an empty chart and one of blanks in transactions",
     false,
     RepairStep::Charts,
     {"INSERT INTO MWTRN (\"Chart Number\") VALUES ('')", "INSERT INTO MWTRN (\"Chart Number\") VALUES ('    ')"},
     "MWPAT",
     {""}},
    {"no chart in a transaction, beside a missing chart",
     false,
     RepairStep::Charts,
     {"INSERT INTO MWTRN (\"Chart Number\") VALUES (NULL)", "INSERT INTO MWTRN (\"Chart Number\") VALUES ('GONE01')"},
     "MWPAT",
     {"GONE01"}},
    {"an empty chart and no chart in cases",
     false,
     RepairStep::Charts,
     {kCaseWithChart + "('')", kCaseWithChart + "(NULL)", kCaseWithChart + "('  ')"},
     "MWPAT",
     {""}},
    {"an empty and no procedure code",
     false,
     RepairStep::ProcedureCodes,
     {Transaction("\"Procedure Code\", \"Transaction Type\"", "'', 'A'"),
      Transaction("\"Procedure Code\", \"Transaction Type\"", "NULL, 'B'")},
     "MWPRO",
     {""}},
    {"an empty claim number and one of blanks",
     true,
     RepairStep::Claims,
     {Transaction("\"Case Number\", \"Claim Number\"", "1, ''"),
      Transaction("\"Case Number\", \"Claim Number\"", "1, '  '")},
     "MWCLA",
     {}},
    {"no claim number", false, RepairStep::Claims, {Transaction("\"Claim Number\"", "NULL")}, "MWCLA", {}},
    {"a missing claim under an empty case number",
     true,
     RepairStep::Claims,
     {Transaction("\"Case Number\", \"Claim Number\"", "'', 7")},
     "MWCLA",
     {"7"}},
    {"empty carriers, blank carriers and none",
     false,
     RepairStep::Insurance,
     {"INSERT INTO MWCAS (\"Chart Number\", \"Insurance Carrier #1\", \"Insurance Carrier #2\", "
      "\"Insurance Carrier #3\") VALUES ('AAA001', '', '   ', NULL)"},
     "MWINS",
     {}},
    {"an empty and no provider",
     false,
     RepairStep::Providers,
     {Transaction("\"Attending Provider\"", "''"), Transaction("\"Attending Provider\"", "NULL")},
     "MWPHY",
     {""}},
};

TEST_P(KeyWithoutValue, NeverMakesAKeylessPlaceholderAndTheNextRunFindsNothing)
{
    for (const KeylessCase& c : kKeylessCases) {
        if (c.localOnly && GetParam() != PracticeEngine::Local) continue;
        SCOPED_TRACE(c.name);
        PracticeDatabase practice(GetParam());
        for (const std::string& row : c.rows) practice.ExecNative(row);

        RecordingFrontEnd first;
        RecordingFrontEnd second;
        ASSERT_NO_THROW(first = RunRepair(practice.DictionaryPath(), {c.step}));
        ASSERT_NO_THROW(second = RunRepair(practice.DictionaryPath(), {c.step}));

        std::vector<std::string> keys;
        for (const Placeholder& placeholder : first.placeholders) keys.push_back(placeholder.keys.at(0));
        EXPECT_EQ(keys, c.keys);
        if (first.lines.count(c.step)) {
            EXPECT_EQ(first.lines.at(c.step).substr(0, 2), std::to_string(c.keys.size()) + " ");
        }
        EXPECT_EQ(practice.Select(std::string("Select count(*) From ") + c.table),
                  (Rows{{std::to_string(c.keys.size())}}));
        EXPECT_TRUE(second.placeholders.empty());
    }
}

TEST(PlaceholderKeyGuard, RefusesAPlaceholderWhoseKeyHoldsNoValue)
{
    TDbConnection unused("unused");
    const TDbQuery insert("qryAddCase", unused, kAddCase);
    const struct {
        const char* key;
        bool refused;
    } cases[] = {{"", true}, {"   ", true}, {"7", false}, {" 7", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.key + "'");
        if (!c.refused) {
            EXPECT_NO_THROW(RequirePlaceholderKey(insert, kCaseNumberKey, c.key));
            continue;
        }
        try {
            RequirePlaceholderKey(insert, kCaseNumberKey, c.key);
            ADD_FAILURE() << "not refused";
        } catch (const ParentKeyError& error) {
            EXPECT_STREQ(error.what(),
                         "qryAddCase: a placeholder without a value in MWCAS.\"Case Number\" is refused.");
        }
    }
}

}  // namespace
