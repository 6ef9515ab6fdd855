/*
 * Checks that transactions naming a claim that does not exist get a placeholder claim, filled with
 * the insurance carriers of the case they name. A shared fixture seeds one case with three
 * carriers and a mix of claim numbers: present, missing, zero and negative. The tests run only the
 * claims step on it, some after adding rows of their own, and then compare the claim table and the
 * line reported. Expected counts therefore include the fixture's own orphans.
 */
#include "tests/repair/RepairFixture.h"

#include "db/DbValue.h"

#include <gtest/gtest.h>

namespace {

class ClaimRepairTest : public BothEngines {
protected:
    // Leaves exactly two claims to fill in, 982 and 300. The higher number is added first, so an
    // ascending result cannot simply echo the order of the transactions. Claim 300 names a case
    // that does not exist, so there are no carriers for it to copy.
    void SetUp() override
    {
        practice.AddCase(1, "AAA001", "BCBS", "AETNA", "MCARE");
        practice.AddClaim(100, "AAA001", 1);
        practice.AddTransaction("AAA001", 1, "99213", "A", "DOC", 100);  // has its claim
        practice.AddTransaction("AAA001", 1, "99213", "A", "DOC", 982);
        practice.AddTransaction("ZZZ999", 44, "99213", "A", "DOC", 300);  // case 44 is missing
        practice.AddTransaction("AAA001", 1, "99213", "A", "DOC", 0);     // on no claim
        practice.AddTransaction("AAA001", 1, "99213", "A", "DOC", -5);
    }
    // Built by the member initializer, before SetUp runs, so each test starts from a new database
    // on the engine under test.
    PracticeDatabase practice{GetParam()};
};
RUN_ON_BOTH_ENGINES(ClaimRepairTest);

TEST_P(ClaimRepairTest, PlaceholderClaimsCarryTheirCasesCarriersInClaimNumberOrder)
{
    const auto run = RunRepair(practice.DictionaryPath(), {RepairStep::Claims});

    EXPECT_EQ(run.lines.at(RepairStep::Claims), "2 orphaned claims corrected.");
    const std::string today = DbDateTime::today().toIso();
    // Claim 100 existed before the run and is left out. The rest are read in the order they were
    // inserted, which shows that the pass itself went from 300 to 982.
    EXPECT_EQ(practice.Select("Select \"Claim Number\", \"Chart Number\", \"Case Number\", \"Claim Status 1\", "
                              "\"Claim Status 2\", \"Claim Status 3\", \"Date Created\", \"Insurance Carrier 1\", "
                              "\"Insurance Carrier 2\", \"Insurance Carrier 3\" From MWCLA "
                              "Where \"Claim Number\" <> 100" +
                              practice.InInsertOrder()),
              (Rows{{"300", "ZZZ999", "44", "0", "0", "0", today, "", "", ""},
                    {"982", "AAA001", "1", "0", "0", "0", today, "BCBS", "AETNA", "MCARE"}}));
    ASSERT_EQ(run.placeholders.size(), 2u);
    EXPECT_EQ(run.placeholders[0].keys, (std::vector<std::string>{"300", "ZZZ999", "44"}));
}

// Claims naming the same cases again and again, in no order of their cases,
// over more rows than the look-ups read ahead at a time: every claim gets
// the carriers of its own case, and a claim of a missing case none.
TEST_P(ClaimRepairTest, ClaimsNamingTheSameCasesOverAndOverEachGetTheirOwnCasesCarriers)
{
    // Entry n holds the carriers of case 10 + n. The blanks sit in different columns, so carriers
    // taken from another case or put in the wrong column would show.
    const std::vector<std::vector<std::string>> carriers = {
        {"BCBS", "", ""}, {"AETNA", "MCARE", ""}, {"", "", "MCAID"}, {"BCBS", "AETNA", "MCARE"}};
    for (int cas = 0; cas < 4; ++cas)
        practice.AddCase(10 + cas, "CHART" + std::to_string(cas), carriers[cas][0], carriers[cas][1], carriers[cas][2]);
    const int claims = 250;
    for (int claim = 1000; claim < 1000 + claims; ++claim) {
        // Claims 1000 to 1004 give 0, 2, 4, 1, 3, and the pattern then repeats, so neighbouring
        // claims never share a case and one in five names the missing one.
        const int cas = (claim * 7) % 5;  // 4 names case 14, which is missing
        practice.AddTransaction("CHART" + std::to_string(cas), 10 + cas, "99213", "A", "DOC", claim);
    }

    const auto run = RunRepair(practice.DictionaryPath(), {RepairStep::Claims});

    // The fixture's claims 300 and 982 are orphans as well, so 250 new ones make 252.
    EXPECT_EQ(run.lines.at(RepairStep::Claims), std::to_string(claims + 2) + " orphaned claims corrected.");
    for (int claim = 1000; claim < 1000 + claims; ++claim) {
        // Must stay the same formula as in the loop that added the transactions. The value 4 has
        // no entry in carriers, so it is tested before it is used as an index.
        const int cas = (claim * 7) % 5;
        const std::vector<std::string> expected = cas < 4 ? carriers[cas] : std::vector<std::string>{"", "", ""};
        EXPECT_EQ(practice.Select("Select \"Insurance Carrier 1\", \"Insurance Carrier 2\", \"Insurance Carrier 3\" "
                                  "From MWCLA Where \"Claim Number\" = " +
                                  std::to_string(claim)),
                  (Rows{expected}))
            << claim;
    }
}

TEST_P(ClaimRepairTest, ClaimNumbersZeroAndBelowAreNeverSearched)
{
    // The fixture's transactions with claim numbers 0 and -5 are the ones that must not turn into
    // rows.
    RunRepair(practice.DictionaryPath(), {RepairStep::Claims});
    EXPECT_EQ(practice.Select("Select Count(*) From MWCLA Where \"Claim Number\" <= 0"), (Rows{{"0"}}));
}

TEST_P(ClaimRepairTest, ClaimNumberIsAutoincAgainAndASecondRunFindsNothing)
{
    RunRepair(practice.DictionaryPath(), {RepairStep::Claims});
    const auto second = RunRepair(practice.DictionaryPath(), {RepairStep::Claims});

    EXPECT_EQ(second.lines.at(RepairStep::Claims), "0 orphaned claims corrected.");
    EXPECT_EQ(practice.Connection().ColumnType("MWCLA", "Claim Number"), "Autoinc");
    practice.Exec("Insert Into MWCLA (\"Chart Number\") Values ('AAA001')");
    // The highest claim is placeholder 982, so the next generated number has to be 983.
    EXPECT_EQ(practice.Select("Select Max(\"Claim Number\") From MWCLA"), (Rows{{"983"}}));
}

}  // namespace
