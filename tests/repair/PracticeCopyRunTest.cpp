// The copy of the practice a repair run makes first when its front end names
// a folder: taken while the run holds the repair lock and before its first
// step, never in a dry run or a run without steps; refused for a practice on
// a server, and then the run does not begin.
#include "tests/repair/RepairFixture.h"

#include "db/DbError.h"
#include "db/FilePaths.h"
#include "db/RepairLock.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

namespace {

// A front end that names a folder for the copy and records what it is told.
class CopyingFrontEnd : public RecordingFrontEnd {
public:
    CopyingFrontEnd(std::set<RepairStep> ticked, std::string folder)
        : RecordingFrontEnd(std::move(ticked)), folder(folder)
    {
    }
    std::string CopyFolder() override
    {
        ++folderAsked;
        return folder;
    }
    void PracticeCopied(const std::string& copyPath) override
    {
        copies.push_back(copyPath);
        if (whenCopied) whenCopied(copyPath);
    }

    std::string folder;
    int folderAsked = 0;
    std::vector<std::string> copies;
    std::function<void(const std::string&)> whenCopied;
};

void RunWithCopy(const std::string& dictionaryPath, CopyingFrontEnd& frontEnd, RepairMode mode = RepairMode::Commit)
{
    TDbConnection connection("datapath");
    SetUpPracticeConnection(connection, dictionaryPath);
    RepairRun run(connection);
    run.Execute(frontEnd, mode);
}

bool IsEmptyFolder(const std::filesystem::path& folder) { return std::filesystem::is_empty(folder); }

TEST(PracticeCopyRun, TheCopyIsTakenUnderTheRepairLockBeforeTheFirstStepAndHoldsThePracticeAsItWas)
{
    PracticeDatabase practice;
    AddOrphansOfEveryKind(practice);
    TempDir copies;
    CopyingFrontEnd frontEnd(kEveryStep, Utf8FromPath(copies.path()));
    frontEnd.whenCopied = [&](const std::string&) {
        TDbConnection other("other");
        SetUpPracticeConnection(other, practice.DictionaryPath());
        EXPECT_THROW(DbRepairLock lock(other), DbError) << "the run holds the lock while it copies";
        EXPECT_TRUE(frontEnd.order.empty()) << "no step has written its line yet";
    };
    RunWithCopy(practice.DictionaryPath(), frontEnd);

    ASSERT_EQ(frontEnd.copies.size(), 1u);
    EXPECT_EQ(frontEnd.folderAsked, 1);
    const std::filesystem::path copy = PathFromUtf8(frontEnd.copies.front());
    EXPECT_EQ(copy.filename(), "MWDDF.ADD");
    EXPECT_EQ(copy.parent_path().parent_path(), copies.path());
    const std::string practiceFolder = Utf8FromPath(practice.Folder().filename());
    EXPECT_TRUE(std::regex_match(Utf8FromPath(copy.parent_path().filename()),
                                 std::regex(practiceFolder + "-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}")))
        << copy;

    // The copy holds the orphans the run has since repaired in the practice.
    const auto onCopy = RunRepair(Utf8FromPath(copy), kEveryStep);
    EXPECT_EQ(SortedPlaceholders(onCopy.placeholders), SortedPlaceholders(frontEnd.placeholders));
    EXPECT_EQ(onCopy.lines, frontEnd.lines);
}

TEST(PracticeCopyRun, ADryRunAndARunWithoutStepsMakeNoCopy)
{
    PracticeDatabase practice;
    AddOrphansOfEveryKind(practice);
    const std::string bytes = FileBytes(practice.DictionaryPath());
    TempDir copies;
    struct Case {
        const char* what;
        std::set<RepairStep> ticked;
        RepairMode mode;
    };
    for (const Case& c : {Case{"a dry run", kEveryStep, RepairMode::DryRun}, Case{"no step", {}, RepairMode::Commit}}) {
        SCOPED_TRACE(c.what);
        CopyingFrontEnd frontEnd(c.ticked, Utf8FromPath(copies.path()));
        RunWithCopy(practice.DictionaryPath(), frontEnd, c.mode);
        EXPECT_EQ(frontEnd.folderAsked, 0);
        EXPECT_TRUE(frontEnd.copies.empty());
        EXPECT_TRUE(IsEmptyFolder(copies.path()));
        EXPECT_EQ(FileBytes(practice.DictionaryPath()), bytes);
    }
}

// Ends the run of `frontEnd` on the practice, expecting an error that holds
// each of `words`, and checks that the run began nothing.
void ExpectRefusedBeforeTheFirstStep(PracticeDatabase& practice, CopyingFrontEnd& frontEnd,
                                     const std::vector<std::string>& words)
{
    try {
        RunWithCopy(practice.DictionaryPath(), frontEnd);
        ADD_FAILURE() << "the run went on";
    } catch (const DbError& error) {
        for (const std::string& word : words)
            EXPECT_NE(std::string(error.what()).find(word), std::string::npos) << error.what();
    }
    EXPECT_TRUE(frontEnd.copies.empty());
    EXPECT_TRUE(frontEnd.lines.empty());
    EXPECT_TRUE(practice.Select("Select * From MWCAS Where \"Description\" = 'Lost Case'").empty());
}

TEST(PracticeCopyRun, AFolderThatIsMissingOrAFileEndsTheRunBeforeItsFirstStep)
{
    PracticeDatabase practice;
    AddOrphansOfEveryKind(practice);
    TempDir place;
    std::ofstream(place.path() / "file") << "not a folder";
    for (const std::string& folder : {place.file("missing"), place.file("file")}) {
        SCOPED_TRACE(folder);
        const std::string bytes = FileBytes(practice.DictionaryPath());
        CopyingFrontEnd frontEnd(kEveryStep, folder);
        ExpectRefusedBeforeTheFirstStep(practice, frontEnd, {folder, "The repair did not begin; nothing was changed."});
        practice.Connection().Disconnect();
        EXPECT_EQ(FileBytes(practice.DictionaryPath()), bytes);
    }
}

TEST(PracticeCopyRun, APracticeOnAServerIsNotCopiedAndTheRunDoesNotBegin)
{
    PracticeDatabase practice(PracticeEngine::Server);
    AddOrphansOfEveryKind(practice);
    TempDir copies;
    CopyingFrontEnd frontEnd(kEveryStep, Utf8FromPath(copies.path()));
    ExpectRefusedBeforeTheFirstStep(practice, frontEnd,
                                    {"pg_dump", "pg_basebackup", "The repair did not begin; nothing was changed."});
    EXPECT_TRUE(IsEmptyFolder(copies.path()));
}

}  // namespace
