// Two `tolvane-cli fix` runs on one practice, on either engine: while one run
// repairs the practice, a second one ends at once with a message saying so
// and changes nothing; the first goes on to its end. A run killed in mid-run
// leaves the practice to the next.
//
// A run is held in the middle of its work without any waiting on time: its
// standard output is a pipe of one page that the test reads when it
// chooses. Once the run has written its first byte it is under way (holding
// the practice's repair lock), and with more output than the pipe takes it
// cannot end before the test reads on.
#include "db/DbError.h"
#include "db/RepairLock.h"
#include "demo/RowInserter.h"
#include "tests/cli/CliRunner.h"
#include "tests/cli/HeldRun.h"
#include "tests/support/PracticeFixture.h"
#include "tests/support/TestCluster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace {

class RunLockCli : public ::testing::TestWithParam<PracticeEngine> {
protected:
    // Transactions of `count` charts and cases the practice lacks.
    void AddOrphans(int count)
    {
        TDbConnection& connection = practice.Connection();
        connection.BeginTransaction();
        RowInserter inserter(connection, "MWTRN",
                             {"Chart Number", "Case Number", "Procedure Code", "Transaction Type", "Attending Provider",
                              "Claim Number"});
        for (int orphan = 1; orphan <= count; ++orphan) {
            char chart[16];
            std::snprintf(chart, sizeof chart, "C%07d", orphan);
            inserter.Insert(
                {std::string(chart), orphan, std::string("99213"), std::string("A"), std::string("DOC"), 0});
        }
        connection.Commit();
    }

    Rows EveryRow()
    {
        Rows rows;
        for (const char* table : {"MWPAT", "MWCAS", "MWPRO", "MWTRN"}) {
            for (auto& row : practice.Select(std::string("Select * From ") + table)) {
                row.insert(row.begin(), table);
                rows.push_back(std::move(row));
            }
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::vector<std::string> Fix(const std::vector<std::string>& more) const
    {
        std::vector<std::string> arguments = {"fix", "--dictionary", practice.DictionaryPath(), "--all"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    ProcessOutcome RunFix(const std::vector<std::string>& more) const
    {
        QStringList arguments;
        for (const std::string& word : Fix(more)) arguments << QString::fromStdString(word);
        return cli.Run(arguments);
    }

    // A connection of the test's own to the practice, as a run makes it.
    std::unique_ptr<TDbConnection> OtherConnection() const
    {
        auto connection = std::make_unique<TDbConnection>("other");
        connection->SetConnectPath(practice.DictionaryPath());
        connection->SetUserName(ThrowawayCluster::UserName);
        connection->SetPassword(ThrowawayCluster::UserPassword);  // over TCP, where there is no socket
        return connection;
    }

    void ExpectRefused(const ProcessOutcome& run) const
    {
        EXPECT_EQ(run.exitCode, 1);
        // One line; on a server it goes on to say who holds the lock.
        const std::vector<std::string> lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        if (GetParam() == PracticeEngine::Local)
            EXPECT_EQ(lines[0], RepairLockedMessage);
        else
            EXPECT_EQ(lines[0].rfind(std::string(RepairLockedMessage) + " It is held by a run from ", 0), 0u)
                << lines[0];
        EXPECT_EQ(run.out, "");
    }

    PracticeFixture practice{GetParam()};
    Cli cli;
    TempDir settings;
};

INSTANTIATE_TEST_SUITE_P(, RunLockCli, ::testing::Values(PracticeEngine::Local, PracticeEngine::Server),
                         [](const auto& info) { return info.param == PracticeEngine::Local ? "Local" : "Server"; });

TEST_P(RunLockCli, ARunWhileTheLockIsHeldEndsAtOnceAndOneAfterItRepairs)
{
    AddOrphans(3);
    const Rows before = EveryRow();
    {
        auto holder = OtherConnection();
        DbRepairLock held(*holder);
        for (const char* mode : {"--list", "--dry-run"}) {
            SCOPED_TRACE(mode);
            ExpectRefused(RunFix({mode}));
        }
    }
    EXPECT_EQ(EveryRow(), before);

    const ProcessOutcome released = RunFix({});
    ASSERT_EQ(released.exitCode, 0) << released.err;
    EXPECT_EQ(Lines(released.out).front(), "3 orphaned cases and charts corrected.");
}

TEST_P(RunLockCli, ASecondFixEndsAtOnceWhileTheFirstRepairsAndTheFirstGoesOn)
{
    AddOrphans(400);
    HeldRun first(Fix({"--list"}), settings.path());
    ASSERT_TRUE(first.Started()) << first.Finish() << first.err;

    // The first run is under way and cannot end before its output is read.
    for (const char* mode : {"--quiet", "--dry-run"}) {
        SCOPED_TRACE(mode);
        ExpectRefused(RunFix({mode}));
    }
    auto other = OtherConnection();
    EXPECT_THROW(DbRepairLock{*other}, DbError);

    ASSERT_EQ(first.Finish(), 0) << first.err;
    // What the run wrote before its end outgrew the pipe and the byte read:
    // so it was held, lock and all, while the others tried.
    EXPECT_GT(first.out.rfind("Process Completed."), first.capacity + 1);
    EXPECT_NE(first.out.find("\n400 orphaned cases and charts corrected.\n"), std::string::npos);
    EXPECT_EQ(Lines(first.out).back(), "Process Completed.");

    // Nothing left to do, nothing done twice.
    const ProcessOutcome again = RunFix({});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    for (const std::string& line : Lines(again.out)) {
        if (line != "Process Completed.") {
            EXPECT_EQ(line.substr(0, 2), "0 ") << line;
        }
    }
    EXPECT_EQ(practice.Select("Select count(*) From MWCAS"), (Rows{{"400"}}));
}

TEST_P(RunLockCli, ARunKilledInMidRunLeavesThePracticeToTheNext)
{
    AddOrphans(400);
    {
        HeldRun killed(Fix({"--list"}), settings.path());
        ASSERT_TRUE(killed.Started()) << killed.Finish() << killed.err;
        killed.Kill();
    }
    // The system drops the lock with the process at once; the server with
    // the session, as soon as it sees the link closed.
    if (GetParam() == PracticeEngine::Server) {
        const std::string heldHere = "Select count(*) From pg_locks Where locktype = 'advisory' And database = "
                                     "(Select oid From pg_database Where datname = current_database())";
        while (practice.Select(heldHere) != Rows{{"0"}}) {
            std::this_thread::yield();
        }
    }
    const ProcessOutcome next = RunFix({});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(practice.Select("Select count(*) From MWCAS"), (Rows{{"400"}}));
}

}  // namespace
