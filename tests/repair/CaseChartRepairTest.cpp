/*
 * Runs the repair steps for missing cases and missing charts against small practice databases,
 * once per engine. Each test adds transactions or cases whose parent rows are absent, runs only
 * the steps it names through RunRepair, and reads the tables back. What the run reported, its line
 * per step and its list of placeholders, is checked beside the rows, so a pass that writes
 * correctly but reports wrongly still fails.
 */
#include "tests/repair/RepairFixture.h"

#include <gtest/gtest.h>

namespace {

class CaseRepair : public BothEngines {};
RUN_ON_BOTH_ENGINES(CaseRepair);

class ChartRepair : public BothEngines {};
RUN_ON_BOTH_ENGINES(ChartRepair);

// Orphans are counted as distinct pairs of chart and case. AAA001 with case 1 has its row, while
// BBB002 with case 7 has none. The placeholder keeps the number 7 that the transactions already
// hold, and its chart serves as its guarantor too.
TEST_P(CaseRepair, OnePlaceholderCasePerMissingChartAndCasePair)
{
    PracticeDatabase practice(GetParam());
    practice.AddCase(1, "AAA001");
    practice.AddTransaction("AAA001", 1);
    practice.AddTransaction("BBB002", 7);  // three transactions, one missing pair
    practice.AddTransaction("BBB002", 7);
    practice.AddTransaction("BBB002", 7);

    const auto run = RunRepair(practice.DictionaryPath(), {RepairStep::Cases});

    EXPECT_EQ(run.lines.at(RepairStep::Cases), "1 orphaned cases and charts corrected.");
    EXPECT_EQ(practice.Select("Select \"Case Number\", \"Chart Number\", \"Description\", \"Guarantor\", "
                              "\"Print Patient Statements\", \"Case Closed\", \"Cash Case\" From MWCAS "
                              "Where \"Case Number\" = 7"),
              (Rows{{"7", "BBB002", "Lost Case", "BBB002", "1", "0", "0"}}));
    EXPECT_EQ(practice.Select("Select Count(*) From MWCAS"), (Rows{{"2"}}));
    ASSERT_EQ(run.placeholders.size(), 1u);
    EXPECT_EQ(run.placeholders[0].table, "MWCAS");
    EXPECT_EQ(run.placeholders[0].keys, (std::vector<std::string>{"7", "BBB002"}));
}

TEST_P(CaseRepair, CaseNumberIsAutoincAgainAfterThePassWithOrWithoutOrphans)
{
    // The pass writes explicit numbers into a column that otherwise numbers itself, so both the
    // column type and the next generated number are checked. From case 3 alone the next insert
    // gets 4; once orphan 9 is filled in, it gets 10.
    for (bool withOrphan : {false, true}) {
        PracticeDatabase practice(GetParam());
        practice.AddCase(3, "AAA001");
        if (withOrphan) practice.AddTransaction("AAA001", 9);

        RunRepair(practice.DictionaryPath(), {RepairStep::Cases});

        EXPECT_EQ(practice.Connection().ColumnType("MWCAS", "Case Number"), "Autoinc") << withOrphan;
        practice.Exec("Insert Into MWCAS (\"Chart Number\") Values ('AAA001')");
        EXPECT_EQ(practice.Select("Select Max(\"Case Number\") From MWCAS"), (Rows{{withOrphan ? "10" : "4"}}));
    }
}

TEST_P(ChartRepair, CasesThenChartsWhenBothAreMissing)
{
    PracticeDatabase practice(GetParam());
    practice.AddTransaction("NEW001", 5);

    const auto run = RunRepair(practice.DictionaryPath(), {RepairStep::Cases, RepairStep::Charts});

    EXPECT_EQ(run.lines.at(RepairStep::Cases), "1 orphaned cases and charts corrected.");
    EXPECT_EQ(practice.Select("Select \"Chart Number\", \"Last Name\", \"First Name\", \"EntityType\" From MWPAT"),
              (Rows{{"NEW001", "Chart", "Lost", "0"}}));
    // Entry 0 is the case and entry 1 the chart, since the cases step runs first. By then both the
    // transaction and the new placeholder case name NEW001, yet it gets a single chart row.
    ASSERT_EQ(run.placeholders.size(), 2u);
    EXPECT_EQ(run.placeholders[1].table, "MWPAT");
}

TEST_P(ChartRepair, FindsChartsBehindTransactionsAndChartsUsedOnlyByCases)
{
    // BOTH is named by a case and by a transaction and must come out once. TRNONLY with case 2 is
    // also a missing pair, as case 2 belongs to BOTH, but the cases step is not ticked and leaves
    // it alone.
    PracticeDatabase practice(GetParam());
    practice.AddCase(1, "CASEONLY");
    practice.AddCase(2, "BOTH");
    practice.AddTransaction("BOTH", 2);
    practice.AddTransaction("TRNONLY", 2);

    const auto run = RunRepair(practice.DictionaryPath(), {RepairStep::Charts});

    EXPECT_EQ(practice.Select("Select \"Chart Number\" From MWPAT Order By 1"),
              (Rows{{"BOTH"}, {"CASEONLY"}, {"TRNONLY"}}));
    // The charts step keeps no count and writes no line; the others read 0.
    EXPECT_EQ(run.lines.count(RepairStep::Charts), 0u);
    EXPECT_EQ(run.lines.at(RepairStep::Cases), "0 orphaned cases and charts corrected.");
}

}  // namespace
