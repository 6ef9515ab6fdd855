/*
 * Builds demo practices in temporary folders and reads them back with SQL, to check that they hold
 * the damage the repair is meant to find and nothing that would stop it. CreateDemoRoot returns a
 * summary for each practice; the fixture's tests go through these summaries, open each data path
 * as the chooser would and compare what the tables hold. That root is made once and shared, so a
 * test that writes must work on a copy. The tests of seeds, of the share of orphans and of a
 * folder already in use make folders of their own.
 */
#include "demo/DemoRoot.h"
#include "db/AsciiText.h"
#include "db/SqlLines.h"
#include "db/TDbQuery.h"
#include "demo/DemoPractice.h"
#include "practice/PracticeList.h"
#include "practice/RootDataPath.h"
#include "tests/demo/RepairStatements.h"
#include "tests/support/PracticeFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

// DumpPractices reads the tables in this order, so a dump is one flat list with seven entries a
// practice: entry 8, counted from 0, is MWCAS of the second practice.
const char* const kPracticeTables[] = {"MWPAT", "MWCAS", "MWPRO", "MWINS", "MWPHY", "MWCLA", "MWTRN"};

// A connection to a practice made the way the chooser makes it from the practice list.
std::unique_ptr<TDbConnection> OpenAsChosen(const std::string& dataPath)
{
    // The listed data path goes through DictionaryPath first, so a path spelled in the chooser's
    // style is resolved here as well, and a wrong spelling fails the tests that use this helper.
    auto connection = std::make_unique<TDbConnection>("datapath");
    connection->SetConnectPath(DictionaryPath(dataPath));
    return connection;
}

// The connection is given the root folder itself, not a dictionary path. In each row returned,
// column 0 is the dataset name and column 1 the data path.
Rows PracticeList(const std::filesystem::path& root)
{
    TDbConnection connection("DbConnectionRootDataPath");
    connection.SetConnectPath(root.string());
    return SelectRows(connection, JoinSqlLines(kPracticeListStatement));
}

// Every row of every table of every practice of a demo root, practice list aside.
std::vector<Rows> DumpPractices(const std::vector<DemoPracticeSummary>& practices)
{
    // Rows are read in rowid order, so two dumps are equal only when the same rows were also
    // stored in the same order.
    std::vector<Rows> dump;
    for (const DemoPracticeSummary& practice : practices) {
        auto connection = OpenAsChosen(practice.dataPath);
        for (const char* table : kPracticeTables)
            dump.push_back(SelectRows(*connection, std::string("Select * From ") + table + " Order By rowid"));
    }
    return dump;
}

// One demo root for the tests that only read it.
class DemoRootTest : public testing::Test {
protected:
    // Runs once before the suite's first test. The members are static because every test gets a
    // new fixture object, while the root must outlast them all.
    static void SetUpTestSuite()
    {
        root = std::make_unique<TempDir>();
        practices = CreateDemoRoot(root->path(), 2000, 7);
    }
    static void TearDownTestSuite() { root.reset(); }

    static std::unique_ptr<TempDir> root;
    static std::vector<DemoPracticeSummary> practices;
};

std::unique_ptr<TempDir> DemoRootTest::root;
std::vector<DemoPracticeSummary> DemoRootTest::practices;

TEST_F(DemoRootTest, ListsItsPracticesWithDataPathsTheChooserCanOpen)
{
    const Rows list = PracticeList(root->path());
    // Asserted, not just expected, because the loop uses one index for both lists.
    ASSERT_EQ(list.size(), practices.size());
    ASSERT_GE(list.size(), 2u);
    bool chooserStyle = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& dataPath = list[i][1];
        EXPECT_EQ(list[i][0], practices[i].datasetName);
        EXPECT_EQ(dataPath, practices[i].dataPath);
        // One practice with its path in this style is enough; the flag gathers the answer over the
        // whole list and is checked after the loop.
        chooserStyle |= dataPath == ChooserStylePath(std::filesystem::path(practices[i].dictionaryPath).parent_path());
        // Going up twice from the dictionary file must lead to the root: each practice has a
        // folder of its own directly under it.
        EXPECT_EQ(std::filesystem::path(practices[i].dictionaryPath).parent_path().parent_path(),
                  std::filesystem::absolute(root->path()));
        auto practice = OpenAsChosen(dataPath);
        // Counting through the listed path shows that it opens a practice with the number of
        // transactions its summary gives.
        EXPECT_EQ(SelectRows(*practice, "Select Count(*) From MWTRN"),
                  (Rows{{std::to_string(practices[i].transactions)}}));
    }
    EXPECT_TRUE(chooserStyle) << "no data path written upper-case with backslashes";
    EXPECT_EQ(practices[0].transactions, 2000);
}

TEST_F(DemoRootTest, EverySearchOfTheRepairPassesFindsOrphans)
{
    for (const DemoPracticeSummary& practice : practices) {
        auto connection = OpenAsChosen(practice.dataPath);
        for (const NamedStatement& search : kOrphanSearches) {
            TDbQuery query(search.name, *connection, search.lines);
            query.Open();
            EXPECT_GT(query.RecordCount(), 0) << practice.datasetName << ": " << search.name;
        }
    }
}

struct EdgeCase {
    const char* what;
    const char* sql;
};

// Each statement selects the rows that show its case, so one row is enough to pass. For example, a
// missing code used under types A and B has a distinct count of 2 and is kept by "> 1". The "not
// in" tests rely on the inner columns holding no NULL: a single NULL there would keep the
// condition from ever being true, and the case would seem absent.
const EdgeCase kEdgeCases[] = {
    {"a missing procedure code under two transaction types",
     "Select \"Procedure Code\" From MWTRN Where \"Procedure Code\" not in (Select \"Code 1\" From MWPRO)\n"
     "Group By \"Procedure Code\" Having Count(Distinct \"Transaction Type\") > 1"},
    {"an empty procedure code", "Select * From MWTRN Where \"Procedure Code\" = ''"},
    {"an empty provider code", "Select * From MWTRN Where \"Attending Provider\" = ''"},
    {"one missing carrier in the first and third columns of a case",
     "Select * From MWCAS Where \"Insurance Carrier #1\" = \"Insurance Carrier #3\"\n"
     " and \"Insurance Carrier #1\" <> '' and \"Insurance Carrier #1\" not in (Select Code From MWINS)"},
    {"an empty carrier code", "Select * From MWCAS Where \"Insurance Carrier #1\" = ''"},
    {"a NULL carrier code", "Select * From MWCAS Where \"Insurance Carrier #1\" is null"},
    {"a claim number of 0", "Select * From MWTRN Where \"Claim Number\" = 0"},
    {"a claim number below 0", "Select * From MWTRN Where \"Claim Number\" < 0"},
    {"a claim whose case is missing",
     "Select * From MWTRN Where \"Claim Number\" > 0 and \"Claim Number\" not in (Select \"Claim Number\" From MWCLA)\n"
     " and \"Case Number\" not in (Select \"Case Number\" From MWCAS)"},
    {"a chart used only by a case",
     "Select * From MWCAS Where \"Chart Number\" not in (Select \"Chart Number\" From MWPAT)\n"
     " and \"Chart Number\" not in (Select \"Chart Number\" From MWTRN)"},
    {"several transactions with the same missing chart and case",
     "Select \"Chart Number\", \"Case Number\" From MWTRN Where \"Case Number\" not in (Select \"Case Number\" From "
     "MWCAS)\nGroup By \"Chart Number\", \"Case Number\" Having Count(*) > 1"},
    {"a missing case whose chart is missing too",
     "Select * From MWTRN Where \"Case Number\" not in (Select \"Case Number\" From MWCAS)\n"
     " and \"Chart Number\" not in (Select \"Chart Number\" From MWPAT)"},
};

TEST_F(DemoRootTest, EveryPracticeHasTheEdgeCases)
{
    for (const DemoPracticeSummary& practice : practices) {
        auto connection = OpenAsChosen(practice.dataPath);
        for (const EdgeCase& edge : kEdgeCases)
            EXPECT_FALSE(SelectRows(*connection, edge.sql).empty()) << practice.datasetName << ": " << edge.what;
    }
}

// A missing case number or claim number named with two different charts or
// cases would give two placeholders the same key: the repair would stop there.
TEST_F(DemoRootTest, EachMissingNumberBelongsToOneChartAndCase)
{
    // These select the numbers that break the rule, so no rows is the good result. A missing case
    // 12 named three times with one chart has a distinct count of 1 and passes; named with two
    // charts it has 2 and is reported. For claims, a second chart or a second case is enough.
    // Claim numbers of 0 and below are left out, as they point at no claim.
    const char* const conflicts[] = {
        "Select \"Case Number\" From MWTRN Where \"Case Number\" not in (Select \"Case Number\" From MWCAS)\n"
        "Group By \"Case Number\" Having Count(Distinct \"Chart Number\") > 1",
        "Select \"Claim Number\" From MWTRN Where \"Claim Number\" > 0\n"
        " and \"Claim Number\" not in (Select \"Claim Number\" From MWCLA)\n"
        "Group By \"Claim Number\" Having Count(Distinct \"Chart Number\") > 1 or Count(Distinct \"Case Number\") > 1",
    };
    for (const DemoPracticeSummary& practice : practices) {
        auto connection = OpenAsChosen(practice.dataPath);
        for (const char* sql : conflicts)
            EXPECT_EQ(SelectRows(*connection, sql), Rows{}) << practice.datasetName << ": " << sql;
    }
}

TEST_F(DemoRootTest, EngineNumbersNewRecordsAfterTheDemos)
{
    // The inserts below would change the root the other tests share, so they go into a copy of the
    // first practice's dictionary.
    TempDir copy;
    const std::filesystem::path dictionary = copy.path() / "MWDDF.ADD";
    std::filesystem::copy_file(practices[0].dictionaryPath, dictionary);
    TDbConnection connection("datapath");
    connection.SetConnectPath(dictionary.string());
    const std::pair<const char*, const char*> numbers[] = {
        {"MWCAS", "Case Number"}, {"MWCLA", "Claim Number"}, {"MWTRN", "Entry Number"}};
    for (const auto& [table, column] : numbers) {
        EXPECT_EQ(AsciiLower(connection.ColumnType(table, column)), "autoinc") << table;
        // Read before the insert, or the new record would itself be the largest. The table must
        // already have a numbered row, since stoi throws on a text without a number.
        const std::string largest =
            SelectRows(connection, "Select Max(\"" + std::string(column) + "\") From " + table)[0][0];
        InsertRow(connection, table, {{"Chart Number", "NEWCH000"}});
        // The insert names only the chart, leaving the number to the engine: with 41 as the
        // largest, the new record must get 42. The chart must be one the demo does not use, or
        // more than one row would come back.
        EXPECT_EQ(SelectRows(connection, "Select \"" + std::string(column) + "\" From " + table +
                                             " Where \"Chart Number\" = 'NEWCH000'"),
                  (Rows{{std::to_string(std::stoi(largest) + 1)}}))
            << table;
    }
}

TEST(DemoRootSeedTest, SameSeedGivesTheSameRowsAndAnotherSeedOthers)
{
    TempDir first, second, third;
    const auto a = CreateDemoRoot(first.path(), 500, 11);
    const auto b = CreateDemoRoot(second.path(), 500, 11);
    const auto c = CreateDemoRoot(third.path(), 500, 12);
    EXPECT_EQ(DumpPractices(a), DumpPractices(b));
    // One differing row anywhere is enough here, while the comparison above needs every row of
    // every practice to agree.
    EXPECT_NE(DumpPractices(a), DumpPractices(c));
    Rows listA = PracticeList(first.path()), listB = PracticeList(second.path());
    for (Rows* list : {&listA, &listB})
        for (auto& row : *list) row.erase(row.begin() + 1);  // the data paths name the folders, which differ
    EXPECT_EQ(listA, listB);
}

TEST(DemoPracticeTest, AboutOneTransactionInAHundredPointsAtSomethingMissing)
{
    TempDir folder;
    const std::string dictionary = folder.file("MWDDF.ADD");
    const int transactions = CreateDemoPractice(dictionary, 20000, 3);
    ASSERT_EQ(transactions, 20000);
    TDbConnection connection("datapath");
    connection.SetConnectPath(dictionary);
    // The conditions are joined with "or", so a transaction that points at several missing records
    // still counts once.
    const Rows orphans = SelectRows(
        connection, "Select Count(*) From MWTRN Where\n"
                    " \"Case Number\" not in (Select \"Case Number\" From MWCAS)\n"
                    " or \"Chart Number\" not in (Select \"Chart Number\" From MWPAT)\n"
                    " or \"Procedure Code\" not in (Select \"Code 1\" From MWPRO)\n"
                    " or \"Attending Provider\" not in (Select Code From MWPHY)\n"
                    " or (\"Claim Number\" > 0 and \"Claim Number\" not in (Select \"Claim Number\" From MWCLA))");
    const int count = std::stoi(orphans[0][0]);
    // With 20000 transactions the bounds are 100 and 400, both excluded: between half a percent
    // and two percent of the rows.
    EXPECT_GT(count, transactions / 200);
    EXPECT_LT(count, transactions / 50);
}

TEST(DemoRootFolderTest, RefusesAFolderThatIsNotEmpty)
{
    TempDir folder;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the folder is offered.
    std::ofstream(folder.file("notes.txt")) << "mine";
    try {
        CreateDemoRoot(folder.path(), 10, 1);
        FAIL() << "a folder with a file in it was taken";
    } catch (const std::exception& error) {
        // The message must name the folder by its absolute path, which is why the error is caught
        // and read instead of only being expected.
        EXPECT_NE(std::string(error.what()).find(std::filesystem::absolute(folder.path()).string()), std::string::npos)
            << error.what();
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        left.push_back(entry.path().filename().string());
    // The refusal must come before anything is written: the old file is still there and nothing
    // has joined it.
    EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
}

}  // namespace
