// tolvane-cli set-password at a terminal: the password is typed without
// echo, and the echo comes back however the prompt ends, Ctrl-C included.
#include "tests/cli/ProgramOnTerminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

const char* const kPrompt = "Dictionary password: ";

// The environment of the test, except that outside a test secret store the
// session bus is one that does not exist: a password typed here never
// reaches the user's own keyring.
std::vector<std::string> ChildEnvironment()
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus && std::getenv("TOLVANE_TEST_SECRET_SERVICE")) return EnvironmentWith({});
    return EnvironmentWith({"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/tolvane-test-bus"});
}

TEST(SetPasswordPrompt, TheEchoComesBackHoweverThePromptEnds)
{
    const std::string typed = "typed-Pa55";
    const struct {
        const char* how;
        std::string keys;  // typed at the prompt
        int signalSent;    // or sent to the program (0: none)
        int endingSignal;  // the signal that ended the program (0: it exited)
    } endings[] = {
        {"Enter", typed + "\n", 0, 0},
        {"Ctrl-D", "\x04", 0, 0},
        {"Ctrl-C", typed + "\x03", 0, SIGINT},
        {"kill", typed, SIGTERM, SIGTERM},
        {"the terminal closed", typed, SIGHUP, SIGHUP},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.how);
        ProgramOnTerminal terminal({"set-password"}, ChildEnvironment());
        ASSERT_TRUE(terminal.WaitFor(kPrompt)) << terminal.Shown();
        EXPECT_FALSE(terminal.EchoOn()) << "while the prompt waits";
        terminal.Type(ending.keys);
        if (ending.signalSent) terminal.Send(ending.signalSent);
        const int status = terminal.WaitForEnd();
        EXPECT_TRUE(terminal.EchoOn()) << "after the program ended";
        if (ending.endingSignal) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.endingSignal) << "status " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
        }
        EXPECT_EQ(terminal.Shown().find(typed), std::string::npos) << "shown:\n" << terminal.Shown();
    }
}

}  // namespace
