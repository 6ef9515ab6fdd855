// The repair run on a damaged practice: damage a step meets after the
// structure check had found none is told as damage, naming the steps
// committed before; on a practice large enough that the check runs beside
// the passes, nothing of them is kept or told when it finds damage, and all
// of them are kept when it finds none.
#include "tests/repair/RepairFixture.h"

#include "demo/DemoPractice.h"
#include "repair/DamagedPractice.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TornPages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

// Tears a page of `tree` as the step `after` ends: damage that comes after
// the check, as a failing disk's does.
class TearingFrontEnd : public RecordingFrontEnd {
public:
    TearingFrontEnd(std::string path, RepairStep after, std::string tree)
        : RecordingFrontEnd(kEveryStep), FPath(std::move(path)), FAfter(after), FTree(std::move(tree))
    {
    }
    void StepEnded(const StepOutcome& outcome) override
    {
        if (outcome.step == FAfter) TearTree(FPath, FTree);
    }

private:
    std::string FPath;
    RepairStep FAfter;
    std::string FTree;
};

// A demo practice of `transactions`, made once per size; each test gets a copy.
std::string PracticeCopy(const TempDir& dir, int transactions)
{
    static std::map<int, std::string> made;
    if (!made.contains(transactions)) {
        TempDir once;
        CreateDemoPractice(once.file("MWDDF.ADD"), transactions, 7);
        made[transactions] = FileBytes(once.file("MWDDF.ADD"));
    }
    const std::string path = dir.file("MWDDF.ADD");
    std::ofstream(path, std::ios::binary) << made[transactions];
    return path;
}

TEST(DamagedPracticeRun, DamageAStepMeetsAfterTheCheckEndsTheRunNamingTheStepsCommittedBefore)
{
    TempDir dir;
    const std::string path = PracticeCopy(dir, 2000);
    TDbConnection datapath("datapath");
    SetUpPracticeConnection(datapath, path);
    TearingFrontEnd frontEnd(path, RepairStep::Charts, "MWTRN_ProcedureCode");
    try {
        RepairRun(datapath).Execute(frontEnd);
        FAIL() << "the run went on over the damage";
    } catch (const DamagedPracticeError& error) {
        EXPECT_EQ(error.damage().index, "MWTRN_ProcedureCode");
        EXPECT_EQ(std::string(error.what()),
                  "The practice file " + path + " is damaged, in the index MWTRN_ProcedureCode of the table MWTRN: " +
                      "the engine found \"" + error.damage().findings.front() +
                      "\". The cases and charts steps had been committed before the damage was met; nothing else "
                      "was changed. Restore the practice from a backup, or have the practice-management system's "
                      "own tools rebuild it.");
    }
    EXPECT_EQ(frontEnd.order, std::vector<RepairStep>{RepairStep::Cases});
}

// Large enough that the check runs beside the passes rather than first.
const int kLargePractice = 40000;

TEST(DamagedPracticeRun, PassesRunBesideTheCheckLeaveNothingWhenItFindsDamageWhereNoSearchReads)
{
    for (RepairMode mode : {RepairMode::Commit, RepairMode::DryRun}) {
        TempDir dir;
        const std::string path = PracticeCopy(dir, kLargePractice);
        TearTree(path, "MWTRN_EntryNumber");
        const std::string before = FileBytes(path);
        TDbConnection datapath("datapath");
        SetUpPracticeConnection(datapath, path);
        RecordingFrontEnd frontEnd(kEveryStep);
        EXPECT_THROW(RepairRun(datapath).Execute(frontEnd, mode), DamagedPracticeError);
        EXPECT_TRUE(frontEnd.lines.empty());
        EXPECT_TRUE(frontEnd.placeholders.empty());
        datapath.Disconnect();
        EXPECT_TRUE(FileBytes(path) == before) << "the file was changed";
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
}

TEST(DamagedPracticeRun, PassesRunBesideTheCheckAreKeptWhenItFindsNoDamage)
{
    auto repair = [](bool checked) {
        TempDir dir;
        const std::string path = PracticeCopy(dir, kLargePractice);
        TDbConnection datapath("datapath");
        SetUpPracticeConnection(datapath, path);
        RecordingFrontEnd frontEnd(kEveryStep);
        RepairRun run(datapath);
        if (!checked) run.SetStructureCheck(std::nullopt);
        run.Execute(frontEnd);
        datapath.Disconnect();
        // What the file holds afterwards: a second run finds nothing left.
        const RecordingFrontEnd again = RunRepair(path, kEveryStep, RepairMode::DryRun);
        for (const auto& [step, line] : again.lines) EXPECT_EQ(line.substr(0, 2), "0 ") << line;
        return std::make_pair(frontEnd.lines, SortedPlaceholders(frontEnd.placeholders));
    };
    const auto checked = repair(true);
    EXPECT_EQ(checked, repair(false));
    EXPECT_EQ(checked.first.size(), 5u);
}

}  // namespace
