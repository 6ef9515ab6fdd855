// check on a practice the user may only read, as a monitoring account has
// it: the data dictionary readable by all and writable by none (0444) in a
// folder nobody may write (0555), checked by the user nobody (root would
// read and write it whatever its modes). Read rights alone suffice: check
// finds what fix would insert, placeholders and counts alike, and leaves the
// folder as it was, byte for byte. A journal that a writer left beside the
// practice stops it with a message that says what to do.
#include "tests/cli/CliRunner.h"

#include "practice/DictionaryFileName.h"
#include "tests/support/FileBytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>

namespace {

namespace fs = std::filesystem;

const char* const kUser = "nobody";

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The names in a folder, with the bytes of each file.
std::map<std::string, std::string> FolderBytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = FileBytes(entry.path());
    return files;
}

// Each step of a run's JSON document: its key, its count and its placeholders.
std::vector<std::string> StepsOf(const ProcessOutcome& run)
{
    std::vector<std::string> steps;
    const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    for (const QJsonValue step : document["steps"].toArray()) {
        QJsonObject kept = step.toObject();
        kept.remove("committed");  // a check commits nothing
        steps.push_back(QJsonDocument(kept).toJson(QJsonDocument::Compact).toStdString());
    }
    return steps;
}

// A demo practice in a folder of its own, made read-only, and tolvane-cli
// run on it as the user nobody (runuser).
class ReadOnlyPractice : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "running the program as another user needs root, as CI runs the tests";
        runuser = QStandardPaths::findExecutable("runuser", {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
        if (runuser.isEmpty()) GTEST_SKIP() << "runuser (util-linux) is not installed";
        const ProcessOutcome version = AsUser({"--version"});
        if (version.exitCode != 0)
            GTEST_SKIP() << kUser << " cannot run " << TOLVANE_CLI << " (a folder on its way is closed to " << kUser
                         << "): " << version.err;

        const ProcessOutcome demo = cli.Run({"demo", Q(demoRoot.path()), "--transactions", "300", "--seed", "5"});
        ASSERT_EQ(demo.exitCode, 0) << demo.err;
        practiceBytes = FileBytes(demoRoot.path() / "Aldergrove" / kDictionaryFileName);
        fs::create_directory(folder);
        WriteFile(dictionary, practiceBytes);
    }
    void TearDown() override { chmod(folder.c_str(), 0755); }

    void MakeReadOnly() const
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) chmod(entry.path().c_str(), 0444);
        chmod(folder.c_str(), 0555);
    }

    ProcessOutcome AsUser(const QStringList& arguments) const
    {
        ProcessRunner runner(runuser);
        runner.SetEnvironment("XDG_CONFIG_HOME", Q(settings.path()));
        runner.SetEnvironment("TOLVANE_DICTIONARY_PASSWORD", TestDictionaryPassword());
        return runner.Run(QStringList{"-u", kUser, "--", TOLVANE_CLI} + arguments);
    }

    QString runuser;
    Cli cli;
    TempDir demoRoot;
    TempDir settings;
    TempDir parent;
    fs::path folder = parent.path() / "practice";
    fs::path dictionary = folder / kDictionaryFileName;
    std::string practiceBytes;
};

TEST_F(ReadOnlyPractice, ReadRightsAloneLetCheckFindWhatFixWouldInsertAndChangeNothing)
{
    MakeReadOnly();
    const std::map<std::string, std::string> before = FolderBytes(folder);
    const QStringList options = {"--dictionary", Q(dictionary), "--all", "--list", "--json"};

    const ProcessOutcome check = AsUser(QStringList{"check"} + options);
    EXPECT_EQ(check.exitCode, 3) << check.err;
    const ProcessOutcome dryRun = AsUser(QStringList{"fix", "--dry-run"} + options);
    EXPECT_EQ(dryRun.exitCode, 0) << dryRun.err;
    EXPECT_TRUE(FolderBytes(folder) == before) << "the folder changed";

    // What fix inserts, on a copy it may write.
    TempDir writable;
    const fs::path copy = writable.path() / kDictionaryFileName;
    WriteFile(copy, practiceBytes);
    const ProcessOutcome fix = cli.Run({"fix", "--dictionary", Q(copy), "--all", "--list", "--json"});
    ASSERT_EQ(fix.exitCode, 0) << fix.err;
    const std::vector<std::string> fixed = StepsOf(fix);
    ASSERT_EQ(fixed.size(), 6u) << fix.out;
    EXPECT_EQ(StepsOf(check), fixed);
    EXPECT_EQ(StepsOf(dryRun), fixed);
}

// The practice as a writer leaves it when it ends half-way through a
// transaction: changed pages in the file, their old contents in the journal
// beside it (taken while the transaction is open, then rolled back).
void LeaveJournalAsAWriterThatEndedHalfWay(const fs::path& dictionary)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dictionary.c_str(), &raw), SQLITE_OK);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA cache_size = 5; BEGIN; UPDATE MWTRN SET Units = Units + 1", nullptr, nullptr,
                           nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(raw);
    fs::path journal = dictionary;
    journal += "-journal";
    const std::string fileBytes = FileBytes(dictionary);
    const std::string journalBytes = FileBytes(journal);
    ASSERT_GT(journalBytes.size(), 512u);
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    WriteFile(dictionary, fileBytes);
    WriteFile(journal, journalBytes);
}

TEST_F(ReadOnlyPractice, AJournalLeftBesideThePracticeStopsCheckSayingWhatToDo)
{
    LeaveJournalAsAWriterThatEndedHalfWay(dictionary);
    MakeReadOnly();
    const std::map<std::string, std::string> before = FolderBytes(folder);
    ASSERT_EQ(before.size(), 2u);

    const ProcessOutcome check = AsUser({"check", "--dictionary", Q(dictionary), "--all"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.out, "");
    EXPECT_NE(check.err.find(Utf8FromPath(dictionary) + "-journal stands beside the practice"), std::string::npos)
        << check.err;
    EXPECT_NE(check.err.find("tolvane-cli fix"), std::string::npos) << check.err;
    EXPECT_TRUE(FolderBytes(folder) == before) << "the journal was played back or removed";

    // A program that may write the practice puts it back when it reads it; then check runs.
    const ProcessOutcome read = cli.Run({"sql", Q(dictionary), "Select count(*) From MWTRN"});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_TRUE(FolderBytes(folder) == (std::map<std::string, std::string>{{"MWDDF.ADD", practiceBytes}}));
    EXPECT_EQ(AsUser({"check", "--dictionary", Q(dictionary), "--all"}).exitCode, 3);
}

}  // namespace
