// Transactions may name one missing case under several charts, or one missing
// claim under several chart and case pairs; the search returns a row for each.
// The first row that names a number gives its placeholder, the later ones are
// skipped and not counted, and a second run finds nothing.
#include "db/SqlLines.h"
#include "repair/CaseChartStatements.h"
#include "repair/ClaimStatements.h"
#include "tests/repair/RepairFixture.h"

#include <gtest/gtest.h>

namespace {

class RepeatedMissingNumber : public BothEngines {};
RUN_ON_BOTH_ENGINES(RepeatedMissingNumber);

struct Naming {
    const char* chart;
    int caseNumber;
    int claim;
};

// The search rows that name a number first; the number is in the last column.
Rows FirstRowPerNumber(const Rows& searchRows)
{
    Rows first;
    std::set<std::string> seen;
    for (const auto& row : searchRows) {
        if (seen.insert(row.back()).second) first.push_back(row);
    }
    return first;
}

TEST_P(RepeatedMissingNumber, TheFirstSearchRowNamingANumberGivesItsOnlyPlaceholder)
{
    struct Case {
        const char* name;
        RepairStep step;
        std::vector<Naming> transactions;
        const std::vector<std::string>& search;
        std::string table;
        std::string searchColumns;  // the search's columns, as the placeholders hold them
        std::size_t placeholders;
        std::string lineText;
    };
    const std::string casesLine = " orphaned cases and charts corrected.";
    const std::string claimsLine = " orphaned claims corrected.";
    const std::string caseColumns = "\"Chart Number\", \"Case Number\"";
    const std::string claimColumns = "\"Chart Number\", \"Case Number\", \"Claim Number\"";
    const std::vector<Case> table = {
        {"a case under two charts",
         RepairStep::Cases,
         {{"AAA001", 7, 0}, {"BBB002", 7, 0}},
         kOrphanCase,
         "MWCAS",
         caseColumns,
         1,
         casesLine},
        {"cases under several charts, their rows apart",
         RepairStep::Cases,
         {{"BBB002", 7, 0}, {"AAA001", 8, 0}, {"AAA001", 7, 0}, {"CCC003", 8, 0}, {"CCC003", 7, 0}},
         kOrphanCase,
         "MWCAS",
         caseColumns,
         2,
         casesLine},
        {"a claim under two chart and case pairs",
         RepairStep::Claims,
         {{"AAA001", 1, 982}, {"BBB002", 2, 982}},
         kOrphanClaim,
         "MWCLA",
         claimColumns,
         1,
         claimsLine},
        {"claims under several pairs, between others",
         RepairStep::Claims,
         {{"AAA001", 1, 983},
          {"AAA001", 2, 982},
          {"BBB002", 2, 982},
          {"AAA001", 1, 982},
          {"CCC003", 3, 981},
          {"CCC003", 4, 983}},
         kOrphanClaim,
         "MWCLA",
         claimColumns,
         3,
         claimsLine},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        PracticeDatabase practice(GetParam());
        for (const Naming& t : c.transactions)
            practice.AddTransaction(t.chart, t.caseNumber, "99213", "A", "DOC", t.claim);
        const Rows expected = FirstRowPerNumber(practice.Select(JoinSqlLines(c.search)));
        ASSERT_EQ(expected.size(), c.placeholders);

        RecordingFrontEnd first;
        RecordingFrontEnd second;
        ASSERT_NO_THROW(first = RunRepair(practice.DictionaryPath(), {c.step}));
        ASSERT_NO_THROW(second = RunRepair(practice.DictionaryPath(), {c.step}));

        EXPECT_EQ(first.lines.at(c.step), std::to_string(c.placeholders) + c.lineText);
        EXPECT_EQ(practice.Select("Select " + c.searchColumns + " From " + c.table + practice.InInsertOrder()),
                  expected);
        ASSERT_EQ(first.placeholders.size(), c.placeholders);
        for (std::size_t i = 0; i < c.placeholders; ++i)
            EXPECT_EQ(first.placeholders[i].keys.at(0), expected[i].back());  // the number comes first
        EXPECT_EQ(second.lines.at(c.step), "0" + c.lineText);
    }
}

}  // namespace
