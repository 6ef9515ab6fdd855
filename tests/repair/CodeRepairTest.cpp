/*
 * Checks the passes that add placeholders for procedure codes, insurance carriers and providers
 * used by transactions or cases but missing from their own tables. Each test seeds a new practice,
 * runs the chosen steps and compares the stored rows, the reported lines or the placeholder list.
 * The hard cases are inserts the database refuses, codes that are empty or NULL, and options whose
 * answer changes while the run is under way. For that last case a test drives RepairRun directly
 * with its own front end, since RunRepair takes a fixed set of steps.
 */
#include "tests/repair/RepairFixture.h"

#include "db/DbValue.h"
#include "repair/ParentKeyCheck.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ProcedureRepair : public BothEngines {};
RUN_ON_BOTH_ENGINES(ProcedureRepair);

class InsuranceRepair : public BothEngines {};
RUN_ON_BOTH_ENGINES(InsuranceRepair);

class ProviderRepair : public BothEngines {};
RUN_ON_BOTH_ENGINES(ProviderRepair);

TEST_P(ProcedureRepair, OneCodeUnderTwoTypesGivesOnePlaceholderAndACountOfOne)
{
    PracticeDatabase practice(GetParam());
    practice.Exec("Insert Into MWPRO (\"Code 1\", \"Description\") Values ('99213', 'Office visit')");
    // 99213 is already known, so only LOST1 is missing. It is used under types A and B, but the
    // table takes one row per code: the second insert is refused and must add neither to the count
    // nor to the placeholder list.
    practice.AddTransaction("AAA001", 1, "99213", "A");
    practice.AddTransaction("AAA001", 1, "LOST1", "A");
    practice.AddTransaction("AAA001", 1, "LOST1", "B");

    const auto run = RunRepair(practice.DictionaryPath(), {RepairStep::ProcedureCodes});

    EXPECT_EQ(run.lines.at(RepairStep::ProcedureCodes), "1 orphaned Procedures corrected.");
    const Rows placeholders = practice.Select(
        "Select \"Code 1\", \"Code 2\", \"Code 3\", \"Inactive\", \"Description\", \"Approved\", "
        "\"Patient Only Responsible\", \"Taxable\", \"Purchased Service\" From MWPRO Where \"Code 1\" = 'LOST1'");
    EXPECT_EQ(placeholders, (Rows{{"LOST1", "LOST1", "LOST1", "1", "Lost Procedure", "0", "0", "0", "0"}}));
    // Which type is stored depends on which of the two the search returns first, and that order is
    // not fixed, so either is accepted.
    const Rows type = practice.Select("Select \"Type\" From MWPRO Where \"Code 1\" = 'LOST1'");
    EXPECT_TRUE(type == (Rows{{"A"}}) || type == (Rows{{"B"}}));
    EXPECT_EQ(run.placeholders.size(), 1u);
}

// Twenty codes, every other one also under a second type (refused as a
// duplicate), and one refused by the practice's own rule: each refused
// insert undoes itself alone, and every code after it still goes in.
TEST_P(ProcedureRepair, RefusedCodesAmongManyAreSkippedAndEveryOtherCodeGoesIn)
{
    PracticeDatabase practice(GetParam());
    std::vector<std::string> kept;
    // Even positions add a second type, which makes 30 pairs of code and type for 20 codes. Ten
    // are refused as duplicates and P107, at an odd position and so used once, by the rule set
    // below, which leaves 19 rows. Refusals are thus scattered among inserts that must succeed.
    for (int at = 0; at < 20; ++at) {
        const std::string code = "P" + std::to_string(100 + at);
        practice.AddTransaction("AAA001", 1, code, "A");
        if (at % 2 == 0) practice.AddTransaction("AAA001", 1, code, "B");
        if (code != "P107") kept.push_back(code);
    }
    practice.RefuseInsertsWhere("MWPRO", "NEW.\"Code 1\" = 'P107'");

    const auto run = RunRepair(practice.DictionaryPath(), {RepairStep::ProcedureCodes});

    EXPECT_EQ(run.lines.at(RepairStep::ProcedureCodes), "19 orphaned Procedures corrected.");
    Rows expected;
    for (const std::string& code : kept) expected.push_back({code});
    EXPECT_EQ(practice.Select("Select \"Code 1\" From MWPRO Order By 1"), expected);
    std::vector<std::string> reported;
    for (const Placeholder& placeholder : run.placeholders) reported.push_back(placeholder.keys.at(0));
    // The placeholders come in the order the pass met the codes, so they are sorted before the
    // comparison. kept is already in text order, because the codes P100 to P119 all have the same
    // length.
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, kept);
}

TEST_P(ProcedureRepair, EmptyProcedureAndProviderCodesGetPlaceholders)
{
    PracticeDatabase practice(GetParam());
    // An empty code counts as a code here: the transaction names it, no row has it, so a row with
    // an empty key is added. Carriers differ, as an empty carrier on a case means there is none.
    practice.AddTransaction("AAA001", 1, "", "A", "");

    const auto run = RunRepair(practice.DictionaryPath(), {RepairStep::ProcedureCodes, RepairStep::Providers});

    EXPECT_EQ(run.lines.at(RepairStep::ProcedureCodes), "1 orphaned Procedures corrected.");
    EXPECT_EQ(run.lines.at(RepairStep::Providers), "1 orphaned Provider codes corrected.");
    EXPECT_EQ(practice.Select("Select \"Code 1\", \"Type\" From MWPRO"), (Rows{{"", "A"}}));
    EXPECT_EQ(practice.Select("Select \"Code\" From MWPHY"), (Rows{{""}}));
}

TEST_P(InsuranceRepair, OneMissingCarrierInTwoColumnsGivesOnePlaceholder)
{
    PracticeDatabase practice(GetParam());
    practice.Exec("Insert Into MWINS (\"Code\", \"Name\") Values ('BCBS', 'Blue')");
    // Four cases cover the ways a carrier column can be filled. GONE stands in the first and third
    // columns of one case and must be added once, LATE appears only in the third column, BCBS is
    // known, and empty or NULL columns ask for nothing. Three missing references thus give a count
    // of 2.
    practice.AddCase(1, "AAA001", "GONE", "BCBS", "GONE");
    practice.AddCase(2, "AAA002", "", "", "");
    practice.Exec("Insert Into MWCAS (\"Chart Number\") Values ('AAA003')");  // carriers NULL
    practice.AddCase(4, "AAA004", "BCBS", "", "LATE");

    const auto run = RunRepair(practice.DictionaryPath(), {RepairStep::Insurance});

    EXPECT_EQ(run.lines.at(RepairStep::Insurance), "2 orphaned Insurance codes corrected.");
    EXPECT_EQ(practice.Select("Select \"Code\", \"Name\", \"Type\", \"Procedure Code Set\", \"Diagnosis Code Set\", "
                              "\"InActive\", \"Complimentary_Crossover\", \"SendOrderingProvider\", "
                              "\"SendPracticeTaxonomy\", \"Delay Secondary Billing\", \"Default Billing Method\", "
                              "\"Default Billing Method 2\", \"Default Billing Method 3\", \"EMC Max Transactions\" "
                              "From MWINS Where \"Code\" <> 'BCBS'" +
                              practice.InInsertOrder()),
              (Rows{{"GONE", "Orphaned Insurance", "Other", "1", "2", "1", "0", "0", "0", "0", "Paper", "Paper",
                     "Paper", "0"},
                    {"LATE", "Orphaned Insurance", "Other", "1", "2", "1", "0", "0", "0", "0", "Paper", "Paper",
                     "Paper", "0"}}));
}

TEST_P(InsuranceRepair, TheOptionIsReadBeforeEachOfTheThreeSearches)
{
    PracticeDatabase practice(GetParam());
    const auto run = RunRepair(practice.DictionaryPath(), {RepairStep::Insurance});
    // reads holds one entry for each time the run asked whether a step is ticked. Insurance
    // appears three times, once per carrier column, so a user's change between searches takes
    // effect. The list also pins the order of the steps.
    EXPECT_EQ(run.reads, (std::vector<RepairStep>{RepairStep::Cases, RepairStep::Charts, RepairStep::ProcedureCodes,
                                                  RepairStep::Claims, RepairStep::Insurance, RepairStep::Insurance,
                                                  RepairStep::Insurance, RepairStep::Providers}));
}

// Ticked only after the first carrier search was passed over, the insurance
// step still checks the carrier key before the search that runs.
TEST_P(InsuranceRepair, ASearchTickedLateChecksTheCarrierKeyFirst)
{
    struct TickedFromSecondRead : RecordingFrontEnd {
        bool IsTicked(RepairStep step) override
        {
            // Called for its record in reads, not for its answer. The count below includes the
            // current question, so the first insurance read gives 1 and false, and the second
            // gives 2 and true. Other steps stay unticked.
            RecordingFrontEnd::IsTicked(step);
            return step == RepairStep::Insurance && std::count(reads.begin(), reads.end(), step) >= 2;
        }
    };
    PracticeDatabase practice(GetParam());
    // The column has to accept NULL before a carrier without a code can be stored; that row is
    // what the key check must reject. GONE is placed in the second carrier column, the first one
    // searched once the step is ticked.
    practice.DropNotNull("MWINS");
    practice.Insert("MWINS", {{"Code", nullptr}});
    practice.AddCase(1, "AAA001", "", "GONE");

    TickedFromSecondRead frontEnd;
    TDbConnection datapath("datapath");
    SetUpPracticeConnection(datapath, practice.DictionaryPath());
    RepairRun run(datapath);
    EXPECT_THROW(run.Execute(frontEnd), ParentKeyError);
    datapath.Disconnect();
    // Only the NULL row is left, so the check stopped the run before GONE was inserted.
    EXPECT_EQ(practice.Select("Select Count(*) From MWINS"), (Rows{{"1"}}));
}

TEST_P(ProviderRepair, PlaceholderProviderIsStampedWithTheTimeOfItsInsert)
{
    PracticeDatabase practice(GetParam());
    practice.Exec("Insert Into MWPHY (\"Code\") Values ('DOC')");
    practice.AddTransaction("AAA001", 1, "99213", "A", "DOC");
    practice.AddTransaction("AAA001", 1, "99213", "A", "NEWDR");
    // The clock is read just before and just after the run, so the stored time must lie between
    // the two, both ends included. The values are compared as text, which depends on the stored
    // form and toIso sorting in time order.
    const std::string before = DbDateTime::now().toIso();

    const auto run = RunRepair(practice.DictionaryPath(), {RepairStep::Providers});

    const std::string after = DbDateTime::now().toIso();
    EXPECT_EQ(run.lines.at(RepairStep::Providers), "1 orphaned Provider codes corrected.");
    const Rows rows = practice.Select("Select \"Code\", \"Inactive\", \"Last Name\", \"First Name\", \"Date Modified\" "
                                      "From MWPHY Where \"Code\" = 'NEWDR'");
    ASSERT_EQ(rows.size(), 1u);
    // The first four columns have fixed values and are compared exactly; the fifth, the time, can
    // only be held to a range.
    EXPECT_EQ((std::vector<std::string>(rows[0].begin(), rows[0].begin() + 4)),
              (std::vector<std::string>{"NEWDR", "0", "Lost", "Provider"}));
    EXPECT_GE(rows[0][4], before);
    EXPECT_LE(rows[0][4], after);
}

}  // namespace
