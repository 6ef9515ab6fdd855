// tolvane-cli as a user runs it: a separate process, its output and exit code.
#include "tests/cli/CliRunner.h"

#include "demo/PracticeSchema.h"
#include "repair/PlaceholderTables.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PracticeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Shares one demo data set among the tests. Those that repair orphans work on a copy or on a
// fixture, because repairing the original would leave the others nothing to find.
class CliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        demoRoot = new TempDir;
        const ProcessOutcome demo = Cli().Run({"demo", Q(demoRoot->path()), "--transactions", "3000", "--seed", "7"});
        ASSERT_EQ(demo.exitCode, 0) << demo.err;
    }
    static void TearDownTestSuite() { delete demoRoot; }

    // The first practice of the demo list, by name, and its data path.
    static std::vector<std::string> FirstPractice()
    {
        const ProcessOutcome list =
            Cli().Run({"sql", Q(demoRoot->path()), "Select \"Dataset Name\", \"Data Path\" From MWDBLIST Order By 1"});
        const std::string row = Lines(list.out).at(1);
        return {row.substr(0, row.find('\t')), row.substr(row.find('\t') + 1)};
    }

    static TempDir* demoRoot;
    Cli cli;
};

TempDir* CliTest::demoRoot = nullptr;

// The lines of a run that repairs nothing.
const std::vector<std::string> kNothingRepaired = {
    "0 orphaned cases and charts corrected.", "0 orphaned Procedures corrected.",     "0 orphaned claims corrected.",
    "0 orphaned Insurance codes corrected.",  "0 orphaned Provider codes corrected.", "Process Completed."};

// The demo practice has orphans, yet each count is 0: without --all or a single step nothing is
// searched, and the run still succeeds.
TEST_F(CliTest, FixWithoutStepsWritesFiveZeroLines)
{
    const ProcessOutcome fix =
        cli.Run({"fix", "--root", Q(demoRoot->path()), "--practice", QString::fromStdString(FirstPractice()[0])});
    EXPECT_EQ(fix.exitCode, 0) << fix.err;
    EXPECT_EQ(Lines(fix.out), kNothingRepaired);
}

TEST_F(CliTest, DryRunThenFixAllOnADemoPractice)
{
    TempDir copy;
    // Work on a copy of the dictionary, so the other tests keep their orphans.
    const std::string dictionaryPath = copy.file("MWDDF.ADD");
    std::filesystem::path source;
    // The iteration order is unspecified, so source.empty() keeps whichever dictionary comes
    // first; the checks below have to hold for each practice of the demo.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demoRoot->path()))
        if (entry.path().filename() == "MWDDF.ADD" && source.empty()) source = entry.path();
    ASSERT_FALSE(source.empty());
    std::filesystem::copy_file(source, dictionaryPath);
    const std::string bytes = FileBytes(dictionaryPath);

    const ProcessOutcome dry =
        cli.Run({"fix", "--dictionary", QString::fromStdString(dictionaryPath), "--all", "--dry-run", "--list"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(FileBytes(dictionaryPath), bytes);

    const ProcessOutcome fix =
        cli.Run({"fix", "--dictionary", QString::fromStdString(dictionaryPath), "--all", "--list"});
    ASSERT_EQ(fix.exitCode, 0) << fix.err;
    EXPECT_EQ(fix.out, dry.out);
    // The line end before and the tab after make the table's name a whole first field, so each
    // placeholder table must have at least one row listed for this practice.
    for (const PlaceholderTable& placeholders : kPlaceholderTables)
        EXPECT_NE(fix.out.find(std::string("\n") + placeholders.table + "\t"), std::string::npos) << placeholders.table;
    EXPECT_EQ(Lines(fix.out).back(), "Process Completed.");

    // Placeholders must not leave orphans themselves: a case that was added also names a chart,
    // which has to exist by now.
    const ProcessOutcome again = cli.Run({"fix", "--dictionary", QString::fromStdString(dictionaryPath), "--all"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(Lines(again.out), kNothingRepaired);
}

TEST_F(CliTest, ARelativeDictionaryPathStartsAtTheWorkingDirectory)
{
    // x/P and x/sub/P hold the same practice; from x/sub, ../P is x/P.
    TempDir x;
    std::filesystem::path source;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demoRoot->path()))
        if (entry.path().filename() == "MWDDF.ADD" && source.empty()) source = entry.path();
    for (const std::filesystem::path& folder : {x.path() / "P", x.path() / "sub" / "P"}) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(source, folder / "MWDDF.ADD");
    }
    const std::string untouched = FileBytes(x.path() / "sub" / "P" / "MWDDF.ADD");

    // Run from x/sub, ../P is x/P; losing the two dots would lead to x/sub/P. The checks tell the
    // two apart: something was repaired, sub/P kept its bytes, and x/P has no orphans left.
    const ProcessOutcome fix = cli.RunIn(x.path() / "sub", {"fix", "--dictionary", "../P/MWDDF.ADD", "--all"});
    ASSERT_EQ(fix.exitCode, 0) << fix.err;
    EXPECT_NE(Lines(fix.out), kNothingRepaired);
    EXPECT_EQ(FileBytes(x.path() / "sub" / "P" / "MWDDF.ADD"), untouched);
    const ProcessOutcome after =
        cli.Run({"fix", "--dictionary", Q(x.path() / "P" / "MWDDF.ADD"), "--all", "--dry-run"});
    EXPECT_EQ(Lines(after.out), kNothingRepaired) << after.err;

    // Without a sub/P, the same path (written the other way) still finds x/P.
    std::filesystem::remove_all(x.path() / "sub" / "P");
    // The argument is ..\p\mwddf.add: backslashes and lower case must lead to P/MWDDF.ADD even
    // where the file system tells letter cases apart. Zero counts fit the copy repaired above.
    const ProcessOutcome again =
        cli.RunIn(x.path() / "sub", {"fix", "--dictionary", "..\\p\\mwddf.add", "--all", "--dry-run"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(Lines(again.out), kNothingRepaired);
}

TEST_F(CliTest, ListEscapesWhatWouldBreakAFieldOrALine)
{
    PracticeFixture practice;
    // A single transaction whose case, chart and procedure have no rows of their own makes fix add
    // one for each, with a tab, a backslash and a line end in the keys.
    practice.Insert("MWTRN", {{"Chart Number", std::string("A\tB\\C")},
                              {"Case Number", 7},
                              {"Procedure Code", std::string("P\r\nQ")},
                              {"Transaction Type", std::string("A")}});
    practice.Connection().Disconnect();
    const ProcessOutcome fix =
        cli.Run({"fix", "--dictionary", QString::fromStdString(practice.DictionaryPath()), "--all", "--list"});
    ASSERT_EQ(fix.exitCode, 0) << fix.err;
    const std::vector<std::string> lines = Lines(fix.out);
    // The chart number A, tab, B, backslash, C is expected as A\tB\\C: the tab becomes a backslash
    // and t, and the backslash is doubled. Carriage return and line feed become \r and \n, so the
    // procedure stays on one line.
    for (const char* expected : {"MWCAS\t7\tA\\tB\\\\C", "MWPAT\tA\\tB\\\\C", "MWPRO\tP\\r\\nQ"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << " in\n" << fix.out;
    // Every line is a placeholder's (a table, then its fields) or a count line or the last line.
    for (const std::string& line : lines) {
        // A placeholder's table name has five characters, so the first tab stands at index 5, as
        // in MWCAS, tab, 7.
        const bool placeholder = line.rfind("MW", 0) == 0 && line.find('\t') == 5;
        // 10 is the length of "corrected."; the size is tested first because size() - 10 would
        // wrap around on a shorter line and make substr throw.
        const bool countLine = line.size() > 10 && line.substr(line.size() - 10) == "corrected.";
        EXPECT_TRUE(placeholder || countLine || line == "Process Completed.") << line;
    }
    EXPECT_EQ(fix.out.find('\r'), std::string::npos);

    // The usage says so.
    const ProcessOutcome usage = cli.Run({"fix", "--bogus"});
    EXPECT_NE(usage.err.find("a tab is written \\t"), std::string::npos) << usage.err;
}

TEST_F(CliTest, ErrorsGoToStandardErrorWithExitCodeOne)
{
    TempDir empty;
    struct Case {
        QStringList arguments;
        std::string message;
    };
    // A row may give just a part of the message, such as the folder's name in the third. The
    // second row has no --root and depends on cli having no settings that name a root data path.
    const std::vector<Case> cases = {
        {{"fix", "--root", Q(demoRoot->path()), "--practice", "Nobody"}, "No practice named 'Nobody'"},
        {{"fix", "--practice", "Nobody"}, "Must specify connection string before getting a server connection.\n"},
        {{"fix", "--root", Q(empty.path() / "gone"), "--practice", "Nobody"}, "gone"},
        {{"sql", Q(demoRoot->path()), "Select * From NOSUCH"}, "sql: no such table: NOSUCH.\n"},
    };
    for (const Case& c : cases) {
        const ProcessOutcome outcome = cli.Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 1) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
    const ProcessOutcome unknown = cli.Run({"fix", "--root", Q(demoRoot->path()), "--practice", "Nobody"});
    EXPECT_NE(unknown.err.find(FirstPractice()[0]), std::string::npos) << "lists the practices there";
}

TEST_F(CliTest, APracticeListedTwiceIsAnErrorNamingBothDataPaths)
{
    TempDir root;
    // The equal names have another between them, so comparing only neighbours in this order would
    // miss the duplicate.
    CreateRootDataDirectory(root.path().string(),
                            {{"Main Street", "/srv/a"}, {"Harbor Clinic", "/srv/h"}, {"Main Street", "/srv/b"}});
    const ProcessOutcome fix = cli.Run({"fix", "--root", Q(root.path()), "--practice", "Main Street", "--all"});
    EXPECT_EQ(fix.exitCode, 1);
    EXPECT_EQ(fix.out, "");
    // Comparing with 0 requires the message to start with this text. It ends before the folder's
    // letter, leaving open which of the two paths comes first; the loop then asks for both.
    EXPECT_EQ(fix.err.find("The practice 'Main Street' is listed twice in " + root.path().string() +
                           ", with the data paths '/srv/"),
              0u)
        << fix.err;
    for (const char* dataPath : {"'/srv/a'", "'/srv/b'"})
        EXPECT_NE(fix.err.find(dataPath), std::string::npos) << fix.err;
    EXPECT_EQ(fix.err.find("/srv/h"), std::string::npos) << fix.err;
}

TEST_F(CliTest, UsageErrorsExitWithTwo)
{
    // Code 2 is for a command line that is not understood, code 1 for a run that fails later, so a
    // folder x need not exist here. The rows include an option before the command, a value for a
    // switch that takes none, and one option given twice in two spellings.
    for (const QStringList& arguments : std::vector<QStringList>{{},
                                                                 {"mend"},
                                                                 {"fix"},
                                                                 {"fix", "--dictionary", "x", "--practice", "y"},
                                                                 {"fix", "--bogus"},
                                                                 {"sql", "x"},
                                                                 {"--root=x", "fix"},
                                                                 {"fix", "--all=yes"},
                                                                 {"fix", "--dictionary"},
                                                                 {"fix", "--dictionary", "x", "--dictionary=y"},
                                                                 {"fix", "-x"},
                                                                 {"sql"},
                                                                 {"sql", "--password-file"},
                                                                 {"demo", "x", "y"}}) {
        const ProcessOutcome outcome = cli.Run(arguments);
        EXPECT_EQ(outcome.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_NE(outcome.err.find("usage: tolvane-cli"), std::string::npos);
    }
}

TEST_F(CliTest, SqlPrintsAResultOrNothing)
{
    // The condition is never true, so the shared list keeps its rows; a statement without a result
    // prints not even a header.
    const ProcessOutcome noResult = cli.Run({"sql", Q(demoRoot->path()), "Delete From MWDBLIST Where 0 = 1"});
    EXPECT_EQ(noResult.exitCode, 0) << noResult.err;
    EXPECT_EQ(noResult.out, "");

    // NULL is \N, an empty text an empty field; a tab, line end or backslash
    // in a value or a column name cannot break the line or the fields.
    const ProcessOutcome result =
        cli.Run({"sql", Q(demoRoot->path()),
                 "Select 5 As \"Number\", Null As \"Nothing\", '' As \"Empty\", 'x  ' As Padded, "
                 "'a' || char(9) || 'b' || char(10) || 'c' || char(13) || '\\N' As \"Tab\tLine\""});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The last value ends in the text \N; its backslash is doubled, so \\N cannot be taken for the
    // \N of NULL. The blanks after x are dropped, and the empty text leaves two tabs side by side.
    EXPECT_EQ(result.out, "Number\tNothing\tEmpty\tPadded\tTab\\tLine\n5\t\\N\t\tx\ta\\tb\\nc\\r\\\\N\n");
}

TEST_F(CliTest, DemoIsDeterministicForASeed)
{
    TempDir a, b;
    ASSERT_EQ(cli.Run({"demo", Q(a.path()), "--transactions", "500", "--seed", "3"}).exitCode, 0);
    ASSERT_EQ(cli.Run({"demo", Q(b.path()), "--transactions", "500", "--seed", "3"}).exitCode, 0);
    const auto dump = [&](const TempDir& root) {
        std::string all;
        const ProcessOutcome list = cli.Run({"sql", Q(root.path()), "Select \"Data Path\" From MWDBLIST Order By 1"});
        for (std::size_t i = 1; i < Lines(list.out).size(); ++i) {
            std::string path = UnescapedField(Lines(list.out)[i]);
            // Cutting off the root makes the dumps of two folders comparable: with the root
            // /tmp/a, /tmp/a/P1 becomes /P1. The path was unescaped first because sql writes a
            // backslash doubled.
            const std::string relative = path.substr(root.path().string().size());
            for (const char* table : {"MWTRN", "MWCAS", "MWPAT", "MWPRO", "MWINS", "MWPHY", "MWCLA"}) {
                all += relative;
                all += cli.Run({"sql", QString::fromStdString(path + "/MWDDF.ADD"),
                                QString("Select * From %1 Order By rowid").arg(table)})
                           .out;
            }
        }
        return all;
    };
    const std::string first = dump(a);
    // Two empty dumps would be equal as well, for example if the runs inside dump failed, since it
    // does not look at their exit codes.
    EXPECT_GT(first.size(), 10000u);
    EXPECT_EQ(first, dump(b));
}

}  // namespace
