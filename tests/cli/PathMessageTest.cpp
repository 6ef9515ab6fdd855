// A practice named wrongly on the command line: the message says what is
// wrong with the path, in the user's words, and names it. A practice of the
// list is named by the file the run opened, never by the path the list's
// rule makes of its data path.
#include "tests/cli/CliRunner.h"

#include "demo/DemoRoot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;

namespace {

TEST(PathMessages, APathThatNamesNoPracticeSaysWhatIsWrongWithIt)
{
    TempDir dir;
    const fs::path root = dir.path();
    fs::create_directory(root / "empty");
    std::ofstream(root / "notes.txt") << "not a folder\n";
#ifndef _WIN32
    fs::create_directory_symlink(root / "loop", root / "loop");  // Windows: takes an administrator
#endif
    const struct {
        fs::path path;
        std::string says;
    } cases[] = {
        {root / "empty", (root / "empty").string() + " holds no practice (it is a folder without the tables MWCAS, "
                                                     "MWPAT, MWPRO, MWCLA, MWINS and MWPHY); --dictionary takes a "
                                                     "practice's data dictionary, its MWDDF.ADD.\n"},
#ifndef _WIN32
        {root / "loop" / "MWDDF.ADD", "Cannot open " + (root / "loop" / "MWDDF.ADD").string() +
                                          ": the symbolic links at " + (root / "loop").string() +
                                          " lead round in a loop.\n"},
#endif
        {root / "notes.txt" / "MWDDF.ADD", "Cannot open " + (root / "notes.txt" / "MWDDF.ADD").string() + ": " +
                                               (root / "notes.txt").string() + " is a file, not a folder.\n"},
        {root / "gone" / "MWDDF.ADD", "Path not found: " + (root / "gone" / "MWDDF.ADD").string() + ".\n"},
    };
    const Cli cli;
    for (const auto& c : cases) {
        const ProcessOutcome fix = cli.Run({"fix", "--dictionary", Q(c.path), "--all"});
        EXPECT_EQ(fix.exitCode, 1) << c.path;
        EXPECT_EQ(fix.out, "") << c.path;
        EXPECT_NE(fix.err.find(c.says), std::string::npos) << fix.err;
    }
    EXPECT_TRUE(fs::is_empty(root / "empty"));
}

std::string Text(const QJsonValue& value) { return value.toString().toStdString(); }

// The error standard error shows under the heading of `practice`.
std::string PracticeError(const std::string& err, const std::string& practice)
{
    const std::string heading = "Practice '" + practice + "': ";
    const std::size_t start = err.find(heading);
    if (start == std::string::npos) return "no error of " + practice + " in " + err;
    const std::size_t text = start + heading.size();
    return err.substr(text, err.find('\n', text) - text);
}

// The demo's practices (one listed as written, one as the chooser asks for
// it, upper-cased with backslashes), a folder that is gone and one without
// a dictionary.
class ListedPracticePaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(cli.Run({"demo", Q(root), "--transactions", "300"}).exitCode, 0);
        fs::create_directory(root / "empty");
        List("Moved Away", gone);
        List("No Dictionary", ChooserStylePath(root / "empty"));
    }
    void List(const std::string& name, const std::string& dataPath) const
    {
        const ProcessOutcome added =
            cli.Run({"sql", Q(root),
                     QString::fromStdString("Insert Into MWDBLIST (\"Dataset Name\", \"Data Path\") Values ('" + name +
                                            "', '" + dataPath + "')")});
        ASSERT_EQ(added.exitCode, 0) << added.err;
    }
    static QJsonObject Json(const ProcessOutcome& outcome)
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(outcome.out)).object();
    }

    TempDir dir;
    const fs::path root = dir.path() / "demo";
    const std::string gone = Utf8FromPath(root / "gone");
    Cli cli;
};

TEST_F(ListedPracticePaths, TheDocumentAndTheMessagesNameTheFileTheRunOpened)
{
    const std::string notFound = "Path not found: " + Utf8FromPath(root / "empty" / "MWDDF.ADD") + ".";
    const struct {
        const char* practice;
        std::string dictionary;  // empty: null, none was found
        std::string location;
        std::string error;
    } expected[] = {
        {"Aldergrove Family Practice", Utf8FromPath(root / "Aldergrove" / "MWDDF.ADD"), "", ""},
        {"Birchwood Pediatrics", Utf8FromPath(root / "Birchwood" / "MWDDF.ADD"), "", ""},
        {"Moved Away", "", gone, "Path not found: " + gone + "."},
        {"No Dictionary", "", ChooserStylePath(root / "empty"), notFound},
    };
    const ProcessOutcome check = cli.Run({"check", "--root", Q(root), "--every-practice", "--all", "--json"});
    EXPECT_EQ(check.exitCode, 1) << check.err;
    std::map<std::string, QJsonObject> documents;
    for (const QJsonValue& practice : Json(check)["practices"].toArray())
        documents[Text(practice["practice"])] = practice.toObject();
    ASSERT_EQ(documents.size(), std::size(expected)) << check.out;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.practice);
        const QJsonObject& document = documents[e.practice];
        if (e.dictionary.empty()) {
            EXPECT_TRUE(document["dictionary"].isNull()) << Text(document["dictionary"]);
            EXPECT_EQ(Text(document["location"]), e.location);
            ExpectSamePath(Text(document["error"]), e.error);  // the path in it as on disk
            ExpectSamePath(PracticeError(check.err, e.practice), e.error);
            continue;
        }
        ExpectSamePath(Text(document["dictionary"]), e.dictionary);
        ExpectSamePath(Text(document["location"]), e.dictionary.substr(0, e.dictionary.size() - 9));
        EXPECT_TRUE(document["error"].isNull()) << Text(document["error"]);
    }
#ifndef _WIN32
    const std::string upperCased = ChooserStylePath(dir.path().filename());  // the test's folder, as the rule writes it
    EXPECT_EQ(check.err.find(upperCased), std::string::npos) << check.err;
#endif

    // One practice by its name: the same.
    const ProcessOutcome one = cli.Run({"fix", "--root", Q(root), "--practice", "Moved Away", "--all", "--json"});
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_EQ(Text(Json(one)["error"]), "Path not found: " + gone + ".");
    EXPECT_EQ(Text(Json(one)["location"]), gone);
    EXPECT_EQ(one.err, "Path not found: " + gone + ".\n");
    const ProcessOutcome lines = cli.Run({"fix", "--root", Q(root), "--practice", "No Dictionary", "--all"});
    EXPECT_EQ(lines.exitCode, 1);
    ExpectSamePath(lines.err, notFound + "\n");
}

}  // namespace
