// Transactions may name one missing case under several charts, or one missing
// claim under several chart and case pairs; the search returns a row for each.
// One placeholder is made, from the row with the smallest chart number, then
// the smallest case number, whatever order the transactions were written or
// the engine returns them in; the other rows are skipped and not counted, and
// a second run finds nothing.
#include "tests/repair/RepairFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

class RepeatedMissingNumber : public BothEngines {};
RUN_ON_BOTH_ENGINES(RepeatedMissingNumber);

struct Naming {
    const char* chart;
    CellValue caseNumber;  // nullptr: none
    int claim;
};

TEST_P(RepeatedMissingNumber, TheSmallestChartThenCaseGivesTheOnlyPlaceholder)
{
    struct Case {
        const char* name;
        RepairStep step;
        std::vector<Naming> transactions;  // in the order they are written
        Rows placeholders;                 // key first, in key order
    };
    const std::vector<Case> table = {
        {"a case under two charts, the larger written first",
         RepairStep::Cases,
         {{"BBB002", 7, 0}, {"AAA001", 7, 0}},
         {{"7", "AAA001"}}},
        {"cases under several charts, their rows apart",
         RepairStep::Cases,
         {{"CCC003", 8, 0}, {"BBB002", 7, 0}, {"CCC003", 7, 0}, {"AAA001", 8, 0}, {"AAA001", 7, 0}},
         {{"7", "AAA001"}, {"8", "AAA001"}}},
        {"a claim under two charts, the larger written first",
         RepairStep::Claims,
         {{"BBB002", 1, 982}, {"AAA001", 2, 982}},
         {{"982", "AAA001", "2"}}},
        {"a claim under one chart and two cases",
         RepairStep::Claims,
         {{"AAA001", 12, 982}, {"AAA001", 3, 982}},
         {{"982", "AAA001", "3"}}},
        {"a claim under one chart, without a case first, then with one",
         RepairStep::Claims,
         {{"AAA001", nullptr, 982}, {"AAA001", 5, 982}},
         {{"982", "AAA001", "5"}}},
        {"claims under several pairs, between others",
         RepairStep::Claims,
         {{"CCC003", 4, 983},
          {"AAA001", 2, 982},
          {"BBB002", 1, 982},
          {"AAA001", 1, 983},
          {"CCC003", 3, 981},
          {"AAA001", 1, 982}},
         {{"981", "CCC003", "3"}, {"982", "AAA001", "1"}, {"983", "AAA001", "1"}}},
    };
    const std::map<RepairStep, std::string> lineTexts = {{RepairStep::Cases, " orphaned cases and charts corrected."},
                                                         {RepairStep::Claims, " orphaned claims corrected."}};
    const std::map<RepairStep, std::string> placeholderRows = {
        {RepairStep::Cases, "Select \"Case Number\", \"Chart Number\" From MWCAS Order By \"Case Number\""},
        {RepairStep::Claims,
         "Select \"Claim Number\", \"Chart Number\", \"Case Number\" From MWCLA Order By \"Claim Number\""}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        PracticeDatabase practice(GetParam());
        for (const Naming& t : c.transactions) {
            practice.Insert("MWTRN",
                            {{"Chart Number", t.chart}, {"Case Number", t.caseNumber}, {"Claim Number", t.claim}});
        }

        RecordingFrontEnd first;
        RecordingFrontEnd second;
        ASSERT_NO_THROW(first = RunRepair(practice.DictionaryPath(), {c.step}));
        ASSERT_NO_THROW(second = RunRepair(practice.DictionaryPath(), {c.step}));

        const std::string& lineText = lineTexts.at(c.step);
        EXPECT_EQ(first.lines.at(c.step), std::to_string(c.placeholders.size()) + lineText);
        EXPECT_EQ(practice.Select(placeholderRows.at(c.step)), c.placeholders);
        Rows reported;
        for (const Placeholder& placeholder : first.placeholders) reported.push_back(placeholder.keys);
        std::sort(reported.begin(), reported.end());
        EXPECT_EQ(reported, c.placeholders);
        EXPECT_EQ(second.lines.at(c.step), "0" + lineText);
    }
}

}  // namespace
