// What is left to re-key after a repair, on both engines: every placeholder
// a run inserted is listed with the rows that name it, until the office
// changes one of the values its step gave it.
#include "tests/repair/RepairFixture.h"

#include "db/DbDateTime.h"
#include "repair/PlaceholderList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Each test gets its own practice, already holding the orphans but not yet repaired. The tests
// read the list over the fixture's connection, while RunRepair opens one of its own on the same
// dictionary, so the fixture's is disconnected before a run.
class PlaceholderList : public BothEngines {
protected:
    void SetUp() override { AddOrphansOfEveryKind(practice); }

    std::vector<RemainingPlaceholder> Listed() { return ListRemainingPlaceholders(practice.Connection()); }

    // Each placeholder listed, as its table and keys.
    std::vector<std::vector<std::string>> ListedKeys()
    {
        // Leaves out the dates and counts, so that the result can be compared with the
        // placeholders a run reported.
        std::vector<Placeholder> placeholders;
        for (const RemainingPlaceholder& remaining : Listed()) placeholders.push_back(remaining.placeholder);
        return SortedPlaceholders(placeholders);
    }

    // GoogleTest sets the parameter before it constructs the fixture, so GetParam can be used in
    // this initializer.
    PracticeDatabase practice{GetParam()};
};
RUN_ON_BOTH_ENGINES(PlaceholderList);

// A placeholder's line of the list: its table and keys, then the date (a
// mark for "a date-and-time is there") and the counts ("-" where none can).
std::vector<std::string> Line(const RemainingPlaceholder& remaining)
{
    std::vector<std::string> line = {remaining.placeholder.table};
    line.insert(line.end(), remaining.placeholder.keys.begin(), remaining.placeholder.keys.end());
    // The time of a run differs from test to test, so a readable one becomes "dated". A text that
    // does not parse is kept in the line, where a failed comparison shows it.
    const std::optional<DbDateTime> inserted = DbDateTime::fromIso(remaining.inserted);
    line.push_back(remaining.inserted.empty() ? "" : inserted ? "dated" : "not a date: " + remaining.inserted);
    // A count of "0" means that rows could name the placeholder but none does; "-" means that no
    // count applies.
    for (const std::optional<long long>& count : {remaining.transactions, remaining.cases, remaining.claims})
        line.push_back(count ? std::to_string(*count) : "-");
    return line;
}

TEST_P(PlaceholderList, ListsWhatARunInsertedWithTheRowsThatNameEach)
{
    EXPECT_TRUE(Listed().empty()) << "nothing before the repair";
    practice.Connection().Disconnect();
    const auto run = RunRepair(practice.DictionaryPath(), kEveryStep);

    std::vector<std::vector<std::string>> lines;
    for (const RemainingPlaceholder& remaining : Listed()) lines.push_back(Line(remaining));
    // The counts follow from the fixture's rows. NEWDR stands in all three transactions, LOST1 and
    // claim 50 in the two for AAA001. Case 8 is named by one transaction and by claim 60. The
    // third transaction has claim number 0, which asks for no placeholder, so claim 50 is the one
    // MWCLA line.
    const std::vector<std::vector<std::string>> expected = {
        {"MWCAS", "8", "NOCHART", "", "1", "-", "1"},
        {"MWPAT", "AAA001", "", "2", "1", "1"},   // case 1, and claim 50's placeholder
        {"MWPAT", "NOCHART", "", "1", "1", "1"},  // the case placeholder, and claim 60
        {"MWPRO", "99213", "", "1", "-", "-"},
        {"MWPRO", "LOST1", "", "2", "-", "-"},
        {"MWCLA", "50", "AAA001", "1", "dated", "2", "-", "-"},
        {"MWINS", "GONE", "", "-", "1", "1"},  // case 1, and claim 50, which took its carriers
        {"MWPHY", "NEWDR", "dated", "3", "0", "-"},
    };
    // Compares the order of the list too, while the next check sorts both sides and looks at which
    // placeholders there are.
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(ListedKeys(), SortedPlaceholders(run.placeholders));
}

TEST_P(PlaceholderList, APlaceholderTheOfficeFilledInIsNoLongerListed)
{
    RunRepair(practice.DictionaryPath(), kEveryStep);
    const auto before = ListedKeys();
    practice.Connection().Disconnect();
    struct Case {
        const char* change;
        std::vector<std::string> placeholder;
        // Set for the change of a carrier: a case's placeholder stays listed after it, since the
        // carrier is not among the values that mark it.
        bool stillListed = false;
    };
    // Each row changes one column of one placeholder. Even a flag such as "Inactive" or "Case
    // Closed" is enough to take it off the list.
    const std::vector<Case> cases = {
        {"Update MWCAS Set \"Description\" = 'Fall at home' Where \"Case Number\" = 8", {"MWCAS", "8", "NOCHART"}},
        {"Update MWCAS Set \"Case Closed\" = True Where \"Case Number\" = 8", {"MWCAS", "8", "NOCHART"}},
        {"Update MWCAS Set \"Insurance Carrier #1\" = 'OAK01' Where \"Case Number\" = 8",
         {"MWCAS", "8", "NOCHART"},
         true},
        {"Update MWPAT Set \"First Name\" = 'Anna' Where \"Chart Number\" = 'AAA001'", {"MWPAT", "AAA001"}},
        {"Update MWPRO Set \"Inactive\" = False Where \"Code 1\" = 'LOST1'", {"MWPRO", "LOST1"}},
        {"Update MWPRO Set \"Code 2\" = 'L1' Where \"Code 1\" = '99213'", {"MWPRO", "99213"}},
        {"Update MWCLA Set \"Claim Status 1\" = '1' Where \"Claim Number\" = 50", {"MWCLA", "50", "AAA001", "1"}},
        {"Update MWCLA Set \"Batch Number 1\" = 4 Where \"Claim Number\" = 50", {"MWCLA", "50", "AAA001", "1"}},
        {"Update MWINS Set \"Name\" = 'Blue Shield' Where \"Code\" = 'GONE'", {"MWINS", "GONE"}},
        {"Update MWPHY Set \"Last Name\" = 'Berg' Where \"Code\" = 'NEWDR'", {"MWPHY", "NEWDR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // The change is listed inside its transaction, over the same connection, and then rolled
        // back, so each case starts from the list in `before`.
        practice.Connection().BeginTransaction();
        practice.Exec(c.change);
        const auto listed = ListedKeys();
        practice.Connection().Rollback();
        practice.Connection().Disconnect();
        std::vector<std::vector<std::string>> expected;
        // The other placeholders must all remain, in the same order, so a change that hid a second
        // one would fail too.
        for (const auto& placeholder : before)
            if (c.stillListed || placeholder != c.placeholder) expected.push_back(placeholder);
        EXPECT_EQ(listed, expected);
        // Guards the table itself: with a mistyped key nothing would be taken out of the expected
        // list, and the row that stays listed would pass without testing anything.
        ASSERT_NE(std::find(before.begin(), before.end(), c.placeholder), before.end());
    }
}

// No repair runs here. A placeholder is known by the values in its row and not by a record of the
// run, so a claim entered with just those values is listed as well. Filling in one more column, as
// in claim 78, is enough to keep it out.
TEST_P(PlaceholderList, AClaimWithThreeStatusesZeroAndNothingElseLooksLikeOne)
{
    // Claim 77 as the office may make it, claim 78 with its billing method filled in.
    for (const auto& [number, billingMethod] :
         {std::pair{77, CellValue()}, std::pair{78, CellValue(std::string("Paper"))}})
        practice.InsertNumbered("MWCLA", "Claim Number",
                                {{"Claim Number", number},
                                 {"Chart Number", std::string("AAA001")},
                                 {"Case Number", 1},
                                 {"Claim Status 1", std::string("0")},
                                 {"Claim Status 2", std::string("0")},
                                 {"Claim Status 3", std::string("0")},
                                 {"Billing Method 1", billingMethod}});
    practice.Connection().Disconnect();

    // The fixture's own claim 60 is absent too: it was added without the three statuses.
    EXPECT_EQ(ListedKeys(), (std::vector<std::vector<std::string>>{{"MWCLA", "77", "AAA001", "1"}}));
}

}  // namespace
