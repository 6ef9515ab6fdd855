// tolvane-cli fix on a practice whose file system fills up during the run: a
// small file system of the test's own (tmpfs), sized so that each step in
// turn finds it full, once early in the step (the engine's cache overflows
// and its write into the file fails in the middle of a statement) and once
// late. However the run ends, the journal is gone when the program has ended
// and the file holds exactly what the steps before the failing one
// committed: the same as a run of just those steps on a copy.
#include "tests/cli/CliRunner.h"

#include "db/ColumnSwitchStatement.h"
#include "db/DbEngine.h"
#include "db/TDbQuery.h"
#include "practice/DictionaryFileName.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PracticeFixture.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

// The options of the steps, in the order the run takes them.
const QStringList kSteps = {"--cases", "--charts", "--procedures", "--claims", "--insurance", "--providers"};

// Orphans for every step, more of each than the engine's page cache holds
// (its pages reach the file before the step commits): transactions naming
// missing cases, charts, procedure codes, providers and claims, and cases
// naming missing charts and carriers.
const int kOrphansPerStep = 40000;

void ExecLines(PracticeFixture& practice, const std::vector<std::string>& lines)
{
    TDbQuery("switch", practice.Connection(), lines).ExecSQL();
}

// Written with their own numbers while the Autoinc columns are switched to
// integer: numbered by the engine one by one, they would take a minute.
void AddOrphansForEveryStep(PracticeFixture& practice)
{
    const std::pair<const char*, const char*> numbered[] = {{"MWCAS", "Case Number"}, {"MWTRN", "Entry Number"}};
    for (const auto& [table, column] : numbered)
        ExecLines(practice, ColumnSwitchLines(table, column, SwitchTo::Integer));
    const std::string n = std::to_string(kOrphansPerStep);
    practice.ExecNative("With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < " + n +
                        ") Insert Into MWCAS (\"Case Number\", \"Chart Number\", \"Insurance Carrier #1\") "
                        "Select i, 'K' || i, 'I' || i From n");
    practice.ExecNative("With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < " + n +
                        ") Insert Into MWTRN (\"Entry Number\", \"Chart Number\", \"Case Number\", "
                        "\"Procedure Code\", \"Transaction Type\", \"Attending Provider\", \"Claim Number\") "
                        "Select i, 'C' || i, " +
                        n + " + i, 'P' || i, 'A', 'D' || i, i From n");
    for (const auto& [table, column] : numbered)
        ExecLines(practice, ColumnSwitchLines(table, column, SwitchTo::Autoinc));
    practice.Connection().Disconnect();
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A tmpfs of the given size on a folder of the test's own, unmounted when this goes.
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::uintmax_t bytes)
    {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (mount("tolvane-test", FDir.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
            FMounted = true;
        } else {
            FError = std::strerror(errno);
        }
    }
    ~SmallFileSystem()
    {
        if (FMounted) umount2(FDir.path().c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return FMounted; }
    const std::string& Error() const { return FError; }
    const fs::path& Path() const { return FDir.path(); }

private:
    TempDir FDir;
    bool FMounted = false;
    std::string FError;
};

class FullDiskTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PracticeFixture practice;
        AddOrphansForEveryStep(practice);
        Template = FileBytes(practice.DictionaryPath());
    }

    // A run of `fix` on the dictionary; its JSON document.
    QJsonObject Fix(const fs::path& dictionary, const QStringList& steps, int& exitCode) const
    {
        const ProcessOutcome run = cli.Run(QStringList{"fix", "--dictionary", Q(dictionary), "--json"} + steps);
        exitCode = run.exitCode;
        return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    }

    // The file after `step` alone on a copy of `before`.
    std::string AfterStep(const std::string& before, const QString& step) const
    {
        TempDir folder;
        const fs::path dictionary = folder.path() / kDictionaryFileName;
        WriteFile(dictionary, before);
        int exitCode = 0;
        const QJsonObject run = Fix(dictionary, {step}, exitCode);
        EXPECT_EQ(exitCode, 0) << run["error"].toString().toStdString();
        return FileBytes(dictionary);
    }

    inline static std::string Template;  // the practice every run starts from
    Cli cli;
};

// The steps a run committed, as its document lists them: always the first ones.
qsizetype CommittedSteps(const QJsonObject& run)
{
    qsizetype committed = 0;
    for (const QJsonValue step : run["steps"].toArray()) {
        if (step["committed"].toBool()) ++committed;
    }
    return committed;
}

// The file names in a folder.
std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(FullDiskTest, EveryStepThatFillsTheDiskLeavesNoJournalAndOnlyTheStepsBeforeIt)
{
    if (const SmallFileSystem probe(1 << 20); !probe.Mounted())
        GTEST_SKIP() << "no file system of the test's own can be mounted here (" << probe.Error()
                     << "): this test needs root, as CI runs it";
    // The claims' placeholders are dated today: the files compare within one day.
    const QDate today = QDate::currentDate();
    std::vector<std::string> after{Template};  // by the number of steps run, one after another
    for (const QString& step : kSteps) after.push_back(AfterStep(after.back(), step));
    for (qsizetype step = 0; step < kSteps.size(); ++step) {
        ASSERT_GT(after[step + 1].size() - after[step].size(), kPageCacheKiB * 1024u)
            << kSteps[step].toStdString() << " outgrows the page cache";
    }

    std::set<qsizetype> failedIn;           // the steps a run found the disk full in
    std::set<qsizetype> failedInStatement;  // ... in one of the step's statements, not at its commit
    for (qsizetype step = 0; step < kSteps.size(); ++step) {
        const std::size_t growth = after[step + 1].size() - after[step].size();
        for (const std::size_t room : {growth / 4, growth * 3 / 4}) {
            const std::size_t size = after[step].size() + room;
            SCOPED_TRACE(kSteps[step].toStdString() + ", a file system of " + std::to_string(size) + " bytes");
            const SmallFileSystem disk(size);
            ASSERT_TRUE(disk.Mounted()) << disk.Error();
            const fs::path dictionary = disk.Path() / kDictionaryFileName;
            WriteFile(dictionary, Template);

            int exitCode = 0;
            const QJsonObject run = Fix(dictionary, {"--all"}, exitCode);
            const std::string error = run["error"].toString().toStdString();
            ASSERT_EQ(exitCode, 1) << "the disk did not fill";
            EXPECT_NE(error.find("database or disk is full"), std::string::npos) << error;
            EXPECT_EQ(FilesIn(disk.Path()), std::vector<std::string>{std::string(kDictionaryFileName)})
                << "no journal is left beside the file";
            if (QDate::currentDate() != today) GTEST_SKIP() << "the day changed: the claims' dates differ";
            const qsizetype committed = CommittedSteps(run);
            const std::string bytes = FileBytes(dictionary);
            EXPECT_TRUE(bytes == after[committed])
                << error << ": the file (" << bytes.size() << " bytes) is not as after the " << committed
                << " steps before (" << after[committed].size() << " bytes)";
            failedIn.insert(committed);
            if (error.starts_with("qry")) failedInStatement.insert(committed);
        }
    }
    for (qsizetype step = 0; step < kSteps.size(); ++step) {
        EXPECT_TRUE(failedIn.count(step)) << "no run found the disk full in " << kSteps[step].toStdString();
        // The first step's rows stay off the file until the structure check,
        // which runs beside it, has answered: its disk fills as they are
        // committed, not in one of its statements.
        if (step == 0) continue;
        EXPECT_TRUE(failedInStatement.count(step))
            << "no run found the disk full in a statement of " << kSteps[step].toStdString();
    }
}

}  // namespace
