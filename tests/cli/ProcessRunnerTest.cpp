// The process runner the program tests start tolvane-cli with: how a
// process ended decides between an outcome and a failed test.
#include "tests/support/ProcessRunner.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProcessRunner, GivesTheOutcomeOfAProcessThatEndedByItself)
{
    TempDir folder;
    ProcessRunner shell("/bin/sh");
    shell.SetEnvironment("TOLVANE_RUNNER_TEST", "set");
    // cat returns only when its input is closed, so the script reaching its exit shows that the
    // runner ends the input after "input\n". The exit code 3 is still an outcome, not an
    // exception.
    const ProcessOutcome outcome =
        shell.RunIn(folder.path(), {"-c", "cat; echo \"$TOLVANE_RUNNER_TEST $PWD\" >&2; exit 3"}, "input\n");
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.out, "input\n");
    EXPECT_EQ(outcome.err, "set " + folder.path().string() + "\n");
}

TEST(ProcessRunner, AProcessThatDidNotStartOrCrashedFailsWithItsCommandLine)
{
    // The expected messages also fix the quoting: an argument with spaces or shell characters
    // stands in single quotes, while fix and --all stay bare. In the last case, what the process
    // wrote to standard error follows on a new line.
    const struct {
        const char* program;
        QStringList arguments;
        const char* failure;
    } cases[] = {
        {"/nonexistent/tolvane-cli", {"fix", "--all"}, "/nonexistent/tolvane-cli fix --all: did not start"},
        {"/bin/sh", {"-c", "kill -KILL $$"}, "/bin/sh -c 'kill -KILL $$': crashed (signal 9)"},
        {"/bin/sh",
         {"-c", "echo report >&2; kill -ABRT $$"},
         "/bin/sh -c 'echo report >&2; kill -ABRT $$': crashed (signal 6)\nreport"},
    };
    for (const auto& c : cases) {
        try {
            const ProcessOutcome outcome = ProcessRunner(c.program).Run(c.arguments);
            ADD_FAILURE() << c.failure << " gave the exit code " << outcome.exitCode;
        } catch (const ProcessFailure& failure) {
            // Only as much of the message as the case spells out is compared, so more text may
            // follow. A shorter message simply compares unequal.
            EXPECT_EQ(std::string(failure.what()).substr(0, std::string(c.failure).size()), c.failure);
        }
    }
}

}  // namespace
