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
#include "tests/support/PracticeFixture.h"
#include "tests/support/TestCluster.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

extern char** environ;

namespace {

// tolvane-cli started with its output into a pipe of one page, read only when asked.
class HeldRun {
public:
    HeldRun(const std::vector<std::string>& arguments, const std::filesystem::path& settings)
        : FErrPath(settings / "held-run.err")
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        FOutput = ends[0];
        fcntl(ends[1], F_SETPIPE_SZ, 4096);
        capacity = static_cast<std::size_t>(fcntl(ends[1], F_GETPIPE_SZ));

        std::vector<std::string> words = {TOLVANE_CLI};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + settings.string(), "TOLVANE_DICTIONARY_PASSWORD="};
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable = *entry;
            if (variable.rfind("XDG_CONFIG_HOME=", 0) != 0 && variable.rfind("TOLVANE_DICTIONARY_PASSWORD=", 0) != 0)
                environment.push_back(variable);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, FErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int spawned =
            posix_spawn(&FPid, TOLVANE_CLI, &actions, nullptr, Pointers(words).data(), Pointers(environment).data());
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        if (spawned != 0) throw std::runtime_error("tolvane-cli did not start");
    }
    ~HeldRun()
    {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        close(FOutput);
    }
    HeldRun(const HeldRun&) = delete;
    HeldRun& operator=(const HeldRun&) = delete;

    // Waits for the first byte of the output; false when the run ended without any.
    bool Started()
    {
        char byte = 0;
        ssize_t got = 0;
        while ((got = read(FOutput, &byte, 1)) < 0 && errno == EINTR) {}
        if (got != 1) return false;
        out += byte;
        return true;
    }

    // Ends the run as kill -9 does and waits until it is gone.
    void Kill()
    {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
        FPid = -1;
    }

    // Reads the rest of the output and waits for the run to end: its exit code.
    int Finish()
    {
        char buffer[4096];
        for (ssize_t got; (got = read(FOutput, buffer, sizeof buffer)) != 0;) {
            if (got > 0) out.append(buffer, static_cast<std::size_t>(got));
            if (got < 0 && errno != EINTR) break;
        }
        int status = 0;
        waitpid(FPid, &status, 0);
        FPid = -1;
        std::ifstream errors(FErrPath);
        err.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::size_t capacity = 0;  // of the pipe
    std::string out;
    std::string err;

private:
    static std::vector<char*> Pointers(std::vector<std::string>& words)
    {
        std::vector<char*> pointers;
        pointers.reserve(words.size() + 1);
        for (std::string& word : words) pointers.push_back(word.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    std::filesystem::path FErrPath;
    int FOutput = -1;
    pid_t FPid = -1;
};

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
        return connection;
    }

    void ExpectRefused(const ProcessOutcome& run) const
    {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(Lines(run.err), std::vector<std::string>{RepairLockedMessage});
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
