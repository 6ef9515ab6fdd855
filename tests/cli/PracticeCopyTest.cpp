// fix --backup DIR through the real tolvane-cli: a verified copy of the
// practice in a folder of its own in DIR before the first step, as usable as
// the practice was; a DIR too small for it, or a copy that fails while it is
// written, ends the run before its first step with nothing changed and
// nothing left in DIR.
#include "tests/cli/CliRunner.h"

#include "repair/RepairTexts.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SmallFileSystem.h"

#ifndef _WIN32
#include "tests/support/LogSocket.h"
#endif

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <regex>

namespace fs = std::filesystem;

namespace {

class PracticeCopy : public ::testing::Test {
protected:
    // A demo root of the test's own: its practices are repaired.
    void SetUp() override
    {
        const ProcessOutcome demo = cli.Run({"demo", Q(root.path()), "--transactions", "3000", "--seed", "7"});
        ASSERT_EQ(demo.exitCode, 0) << demo.err;
    }

    // The demo's first practice, moved into a folder named as an office may name it.
    fs::path PracticeInFolder(const std::string& folderName)
    {
        const fs::path folder = root.path() / folderName;
        fs::create_directory(folder);
        fs::rename(root.path() / "Aldergrove" / "MWDDF.ADD", folder / "MWDDF.ADD");
        return folder / "MWDDF.ADD";
    }

    ProcessOutcome Fix(const fs::path& dictionary, const QStringList& more) const
    {
        return cli.Run(QStringList{"fix", "--dictionary", Q(dictionary), "--all", "--list"} + more);
    }

    TempDir root;
    TempDir copies;
    Cli cli;
};

// The copy's path from its line, the first of a run with --backup.
fs::path CopyOf(const ProcessOutcome& fix)
{
    const std::string line = Lines(fix.out).at(0);
    const std::string lead = kPracticeCopiedLine;
    if (line.rfind(lead, 0) != 0) return {};
    return PathFromUtf8(UnescapedField(line.substr(lead.size())));
}

std::string WithoutFirstLine(const std::string& text) { return text.substr(text.find('\n') + 1); }

TEST_F(PracticeCopy, FixWithBackupFirstMakesACopyThatAFixRepairsAlike)
{
#ifndef _WIN32
    const LogSocket log;
    cli.SetEnvironment("TOLVANE_LOG_SOCKET", QString::fromStdString(log.Path()));
#endif
    const fs::path dictionary = PracticeInFolder("Main Street");
    const ProcessOutcome fix = Fix(dictionary, {"--backup", Q(copies.path())});
    ASSERT_EQ(fix.exitCode, 0) << fix.err;

    const fs::path copy = CopyOf(fix);
    ASSERT_FALSE(copy.empty()) << fix.out;
    EXPECT_EQ(copy.filename(), "MWDDF.ADD");
    EXPECT_EQ(copy.parent_path().parent_path(), copies.path());
    EXPECT_TRUE(std::regex_match(Utf8FromPath(copy.parent_path().filename()),
                                 std::regex("Main Street-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}")))
        << copy;
    EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path()), fs::directory_iterator()), 1)
        << "the dictionary alone, no journal";

    // The copy holds the practice as it was: a fix of it repairs the same.
    const ProcessOutcome onCopy = Fix(copy, {});
    ASSERT_EQ(onCopy.exitCode, 0) << onCopy.err;
    EXPECT_EQ(onCopy.out, WithoutFirstLine(fix.out));
    EXPECT_NE(onCopy.out.find("\nMWCLA\t"), std::string::npos) << onCopy.out;

#ifndef _WIN32
    const std::optional<std::string> entry = log.Next();
    ASSERT_TRUE(entry.has_value());
    EXPECT_NE(entry->find(" copied to " + Utf8FromPath(copy) + " first;"), std::string::npos) << *entry;
#endif
}

TEST_F(PracticeCopy, EveryPracticeGetsACopyOfItsOwnNamedInTheJsonDocument)
{
    const ProcessOutcome fix =
        cli.Run({"fix", "--root", Q(root.path()), "--every-practice", "--all", "--json", "--backup", Q(copies.path())});
    ASSERT_EQ(fix.exitCode, 0) << fix.err;
    const QJsonArray practices = QJsonDocument::fromJson(QByteArray::fromStdString(fix.out))["practices"].toArray();
    ASSERT_EQ(practices.size(), 2);
    for (const char* folder : {"Aldergrove", "Birchwood"}) {
        SCOPED_TRACE(folder);
        const auto named = std::find_if(practices.begin(), practices.end(), [&](const QJsonValue& practice) {
            // Windows names a folder in any letter case (the chooser's rule upper-cases it).
            return practice["backup"].toString().contains(QString(folder) + "-", Qt::CaseInsensitive);
        });
        ASSERT_NE(named, practices.end()) << fix.out;
        EXPECT_TRUE(fs::is_regular_file(PathFromUtf8((*named).toObject()["backup"].toString().toStdString())));
    }
}

// A folder that cannot take the copy: the run is refused before its first
// step, leaving the practice byte for byte as it was, no journal beside it,
// and nothing in the folder.
TEST_F(PracticeCopy, AFolderThatCannotTakeTheCopyEndsTheRunBeforeItsFirstStepWithNothingChanged)
{
    struct Case {
        const char* what;
        const char* fileSystem;
        const char* message;  // after "... in <the folder>"
    };
    const Case cases[] = {
        {"too little room, as told before anything is written", "size=64k", " for a copy of the practice: it needs "},
        // Room enough, but for three entries only: its root folder, the
        // copy's folder and its file; the engine's journal of the file cannot be made.
        {"a copy that fails while it is written", "size=16m,nr_inodes=3",
         " failed, and what was made of it was removed: "},
    };
    const fs::path dictionary = PracticeInFolder("Main Street");
    const std::string bytes = FileBytes(dictionary);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SmallFileSystem small(c.fileSystem);
        if (!small.Mounted()) GTEST_SKIP() << small.WhyNot();
        const std::string message = " in " + Utf8FromPath(small.path()) + c.message;

        const ProcessOutcome fix = Fix(dictionary, {"--backup", Q(small.path())});
        EXPECT_EQ(fix.exitCode, 1) << fix.out;
        EXPECT_EQ(fix.out.find("corrected."), std::string::npos) << fix.out;
        EXPECT_NE(fix.err.find(message), std::string::npos) << fix.err;
        EXPECT_NE(fix.err.find(std::string(kNoCopyNoRepair) + "\n"), std::string::npos) << fix.err;
        EXPECT_EQ(FileBytes(dictionary), bytes);
        EXPECT_FALSE(fs::exists(fs::path(dictionary) += "-journal"));
        EXPECT_TRUE(fs::is_empty(small.path()));

        const ProcessOutcome json = Fix(dictionary, {"--backup", Q(small.path()), "--json"});
        const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
        EXPECT_TRUE(document.contains("backup") && document["backup"].isNull()) << json.out;
        EXPECT_NE(document["error"].toString().toStdString().find(message), std::string::npos) << json.out;
    }
}

TEST_F(PracticeCopy, BackupGoesWithAFixThatChangesThePractice)
{
    const fs::path dictionary = PracticeInFolder("Main Street");
    const ProcessOutcome dry = Fix(dictionary, {"--backup", Q(copies.path()), "--dry-run"});
    EXPECT_EQ(dry.exitCode, 2);
    EXPECT_NE(dry.err.find("--backup goes with a fix that changes the practice, not with --dry-run"), std::string::npos)
        << dry.err;
    const ProcessOutcome check = cli.Run({"check", "--dictionary", Q(dictionary), "--backup", Q(copies.path())});
    EXPECT_EQ(check.exitCode, 2) << check.err;
    EXPECT_TRUE(fs::is_empty(copies.path()));
}

}  // namespace
