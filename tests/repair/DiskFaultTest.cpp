// A full disk or an I/O error under a repair run, injected by a shim over the
// engine's file system at every write in turn: whatever the engine does about
// it, each pass is kept whole or not at all, nothing is kept that ran after the
// engine rolled a transaction back, a dry run leaves the file as it was, and
// the user sees the engine's own message.
#include "tests/repair/RepairFixture.h"

#include "db/DbError.h"
#include "repair/PlaceholderTables.h"
#include "tests/support/FaultyDisk.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>

namespace {

// What a failing run may say: the engine's message, after the name of the
// query whose statement failed (a failed commit has no query name).
const std::regex kEngineMessage("(qry[A-Za-z0-9]+: )?(database or disk is full|disk I/O error)");

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Two orphans for every pass, so that half a pass would show, and a missing
// procedure code used under two transaction types, whose second insert the
// key of MWPRO refuses. That code comes last in the search, so that no later
// row can stand in for a code the pass lost.
void AddOrphansForEveryPass(PracticeDatabase& practice)
{
    practice.Exec("Insert Into MWPAT (\"Chart Number\", \"Last Name\") Values ('AAA001', 'Smith')");
    practice.AddCase(1, "AAA001", "GONE1", "GONE2");
    practice.AddTransaction("AAA001", 7, "LOST1", "A", "NEWDR1", 50);
    practice.AddTransaction("AAA001", 8, "LOST2", "A", "NEWDR2", 51);
    practice.AddTransaction("NOCHART1", 1, "LOST2", "B", "NEWDR1", 0);
    practice.AddTransaction("NOCHART2", 1, "LOST2", "A", "NEWDR2", 0);
}

// The practice every run starts from, made once: a run gets a copy of the file.
class PracticeTemplate {
public:
    PracticeTemplate()
    {
        PracticeDatabase practice;
        AddOrphansForEveryPass(practice);
        practice.Connection().Disconnect();
        bytes = FileBytes(practice.DictionaryPath());
    }
    std::string bytes;
};

// A copy of the template in a folder of its own.
class PracticeCopy {
public:
    explicit PracticeCopy(const std::string& bytes) : path(dir.file("MWDDF.ADD")) { WriteFile(path, bytes); }
    TempDir dir;
    std::string path;
};

// The keys of each pass's table, read on a connection of its own.
using PassRows = std::vector<Rows>;

PassRows KeysPerPass(const std::string& path)
{
    TDbConnection check("check");
    check.SetConnectPath(path);
    PassRows keys;
    for (const auto& [table, key] : kPlaceholderTables)
        keys.push_back(SelectRows(check, "Select \"" + std::string(key) + "\" From " + table + " Order By 1"));
    return keys;
}

// The error a run ended with, if any.
std::optional<std::string> RunEveryStep(const std::string& path, RepairMode mode)
{
    try {
        RunRepair(path, kEveryStep, mode);
    } catch (const DbError& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

struct Scenario {
    const char* name;
    DiskFaultPlan plan;  // failAt is set by the loop
    RepairMode mode;
};

const Scenario kScenarios[] = {
    {"full disk once", {0, DiskFault::Full, false, false}, RepairMode::Commit},
    {"disk staying full", {0, DiskFault::Full, true, false}, RepairMode::Commit},
    {"write error", {0, DiskFault::WriteError, false, false}, RepairMode::Commit},
    {"write, sync or truncate error", {0, DiskFault::WriteError, false, true}, RepairMode::Commit},
    {"dry run, full disk once", {0, DiskFault::Full, false, false}, RepairMode::DryRun},
    {"dry run, disk staying full", {0, DiskFault::Full, true, false}, RepairMode::DryRun},
    {"dry run, write error", {0, DiskFault::WriteError, false, true}, RepairMode::DryRun},
};

class DiskFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FaultyDisk::Installed(); }

    // Runs every step on a fresh copy with the disk failing as planned.
    struct Outcome {
        std::optional<std::string> error;
        bool fired = false;
        int operations = 0;
    };
    Outcome RunWithFault(const PracticeCopy& copy, const DiskFaultPlan& plan, RepairMode mode)
    {
        FaultyDisk& disk = FaultyDisk::Installed();
        disk.Arm(plan);
        Outcome outcome;
        outcome.error = RunEveryStep(copy.path, mode);
        outcome.fired = disk.Fired();
        outcome.operations = disk.Operations();
        disk.Disarm();
        return outcome;
    }

    // Each pass wholly present or wholly absent, and only the passes before
    // the failing one present: the tables hold the clean run's rows up to
    // some pass and the template's from there on.
    static bool PassesWholeInOrder(const PassRows& keys, const PassRows& before, const PassRows& repaired)
    {
        std::size_t present = 0;
        while (present < keys.size() && keys[present] == repaired[present]) ++present;
        for (std::size_t pass = present; pass < keys.size(); ++pass) {
            if (keys[pass] != before[pass]) return false;
        }
        return true;
    }

    PracticeTemplate practice;
};

TEST_F(DiskFaults, AtEveryWriteEachPassIsWholeOrAbsentAndADryRunChangesNothing)
{
    const PassRows before = KeysPerPass(PracticeCopy(practice.bytes).path);
    PassRows repaired;
    {
        PracticeCopy clean(practice.bytes);
        ASSERT_EQ(RunEveryStep(clean.path, RepairMode::Commit), std::nullopt);
        repaired = KeysPerPass(clean.path);
    }
    for (std::size_t pass = 0; pass < std::size(kPlaceholderTables); ++pass)
        ASSERT_GE(repaired[pass].size(), before[pass].size() + 2) << kPlaceholderTables[pass].table;

    for (const Scenario& scenario : kScenarios) {
        // A run without a fault tells how many operations there are to fail.
        const int operations = RunWithFault(PracticeCopy(practice.bytes), scenario.plan, scenario.mode).operations;
        ASSERT_GT(operations, 0) << scenario.name;
        for (int failAt = 1; failAt <= operations; ++failAt) {
            SCOPED_TRACE(std::string(scenario.name) + ", operation " + std::to_string(failAt) + " of " +
                         std::to_string(operations));
            DiskFaultPlan plan = scenario.plan;
            plan.failAt = failAt;
            PracticeCopy copy(practice.bytes);
            const Outcome outcome = RunWithFault(copy, plan, scenario.mode);
            const std::string bytesAfterRun = FileBytes(copy.path);

            ASSERT_TRUE(outcome.fired);
            ASSERT_TRUE(outcome.error.has_value()) << "the run went on as if nothing had failed";
            EXPECT_TRUE(std::regex_match(*outcome.error, kEngineMessage)) << *outcome.error;

            TDbConnection check("check");
            check.SetConnectPath(copy.path);
            EXPECT_EQ(SelectRows(check, "PRAGMA integrity_check"), (Rows{{"ok"}}));
            EXPECT_EQ(check.ColumnType("MWCAS", "Case Number"), "Autoinc");
            EXPECT_EQ(check.ColumnType("MWCLA", "Claim Number"), "Autoinc");
            check.Disconnect();
            const PassRows keys = KeysPerPass(copy.path);
            if (scenario.mode == RepairMode::DryRun) {
                EXPECT_EQ(keys, before);
                EXPECT_TRUE(bytesAfterRun == practice.bytes) << "the dry run changed the file";
                EXPECT_TRUE(FileBytes(copy.path) == practice.bytes) << "the dry run left a change to undo";
            } else {
                EXPECT_TRUE(PassesWholeInOrder(keys, before, repaired))
                    << ::testing::PrintToString(keys) << " from " << ::testing::PrintToString(before) << " to "
                    << ::testing::PrintToString(repaired);
            }
            if (HasFailure()) return;
        }
    }
}

// Arms the disk once the procedure-code pass has processed some rows, so the
// next insert that needs the disk fails half-way through the pass.
class FailingMidProcedures : public RecordingFrontEnd {
public:
    FailingMidProcedures(DiskFaultPlan plan, int rowsFirst)
        : RecordingFrontEnd(kEveryStep), plan(plan), rowsLeft(rowsFirst)
    {
    }

    bool IsTicked(RepairStep step) override
    {
        current = step;
        return RecordingFrontEnd::IsTicked(step);
    }
    void ProcessPendingMessages() override
    {
        RecordingFrontEnd::ProcessPendingMessages();
        if (current == RepairStep::ProcedureCodes && --rowsLeft == 0) FaultyDisk::Installed().Arm(plan);
    }

    DiskFaultPlan plan;
    int rowsLeft;
    RepairStep current = RepairStep::Cases;
};

// A practice whose missing procedure codes each land in a different page of
// the index on "Code 1", so every insert of the pass writes to the disk, and
// with one missing case for the pass before.
void AddCodesSpreadOverTheIndex(PracticeDatabase& practice)
{
    practice.Exec("With Recursive n(i) As (Select 0 Union All Select i + 1 From n Where i < 3999) "
                  "Insert Into MWPRO (\"Code 1\", \"Description\") Select printf('C%04d', i), 'Known' From n");
    practice.AddCase(1, "AAA001");
    for (int i = 0; i < 4000; i += 400) {
        char code[16];
        std::snprintf(code, sizeof code, "C%04dX", i);
        practice.AddTransaction("AAA001", 1, code, "A", "NEWDR");
    }
    practice.AddTransaction("AAA001", 2, "C0000X", "B", "NEWDR");  // refused by the key: dropped
}

TEST_F(DiskFaults, ADiskFailingHalfWayThroughTheProcedurePassEndsTheRunWithTheEngineMessage)
{
    struct Case {
        DiskFault fault;
        bool persists;
        RepairMode mode;
        const char* message;
    };
    const Case cases[] = {
        {DiskFault::Full, false, RepairMode::Commit, "qryAddProc: database or disk is full"},
        {DiskFault::Full, true, RepairMode::Commit, "qryAddProc: database or disk is full"},
        {DiskFault::WriteError, false, RepairMode::Commit, "qryAddProc: disk I/O error"},
        {DiskFault::Full, false, RepairMode::DryRun, "qryAddProc: database or disk is full"},
        {DiskFault::WriteError, false, RepairMode::DryRun, "qryAddProc: disk I/O error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + std::string(c.mode == RepairMode::DryRun ? ", dry run" : ""));
        PracticeDatabase practice;
        AddCodesSpreadOverTheIndex(practice);
        practice.Connection().Disconnect();
        const std::string bytes = FileBytes(practice.DictionaryPath());
        const Rows codesBefore = practice.Select("Select Count(*) From MWPRO");

        FailingMidProcedures frontEnd({1, c.fault, c.persists, false}, 3);
        std::string error = "no error";
        {
            TDbConnection datapath("datapath");
            SetUpPracticeConnection(datapath, practice.DictionaryPath());
            RepairRun run(datapath);
            try {
                run.Execute(frontEnd, c.mode);
            } catch (const DbError& failure) {
                error = failure.what();
            }
        }
        const bool fired = FaultyDisk::Installed().Fired();
        FaultyDisk::Installed().Disarm();

        EXPECT_TRUE(fired);
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(frontEnd.lines.count(RepairStep::ProcedureCodes), 0u);
        EXPECT_EQ(frontEnd.lines.count(RepairStep::Claims), 0u);  // the steps after it did not run
        if (c.mode == RepairMode::DryRun) {
            EXPECT_TRUE(FileBytes(practice.DictionaryPath()) == bytes) << "the dry run changed the file";
        } else {
            EXPECT_EQ(practice.Select("Select Count(*) From MWPRO"), codesBefore);
            EXPECT_EQ(practice.Select("Select Count(*) From MWCAS Where \"Description\" = 'Lost Case'"),
                      (Rows{{"1"}}));  // the cases pass before it stays
        }
        EXPECT_EQ(practice.Select("PRAGMA integrity_check"), (Rows{{"ok"}}));
    }
}

}  // namespace
