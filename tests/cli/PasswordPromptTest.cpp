// tolvane-cli set-password at a terminal: the password is typed without
// echo, and the echo comes back however the prompt ends, Ctrl-C included.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include <poll.h>

extern char** environ;

namespace {

// A safety limit for a program that is stuck; no test waits for it otherwise.
const int kTimeLimitMilliseconds = 60000;
const int kPollMilliseconds = 50;
const char* const kPrompt = "Dictionary password: ";

// The environment of the test, except that outside a test secret store the
// session bus is one that does not exist: a password typed here never
// reaches the user's own keyring.
std::vector<std::string> ChildEnvironment()
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0) environment.emplace_back(*variable);
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"); bus && std::getenv("TOLVANE_TEST_SECRET_SERVICE"))
        environment.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + bus);
    else
        environment.emplace_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/tolvane-test-bus");
    return environment;
}

// tolvane-cli set-password with a pseudo-terminal as its controlling
// terminal, standard input and output, as in a terminal window. The test
// holds the terminal's other side: it reads what the program shows and types.
class PromptAtTerminal {
public:
    PromptAtTerminal()
    {
        if (openpty(&FKeyboard, &FTerminal, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
        const std::vector<std::string> environment = ChildEnvironment();
        std::vector<char*> envp;
        for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);
        char* const argv[] = {const_cast<char*>(TOLVANE_CLI), const_cast<char*>("set-password"), nullptr};
        FChild = fork();
        if (FChild < 0) throw std::runtime_error("fork failed");
        if (FChild == 0) {
            // Only async-signal-safe calls between fork and exec.
            setsid();
            ioctl(FTerminal, TIOCSCTTY, 0);
            for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(FTerminal, stream);
            execve(TOLVANE_CLI, argv, envp.data());
            _exit(127);
        }
    }
    ~PromptAtTerminal()
    {
        if (!FEnded) {
            kill(FChild, SIGKILL);
            waitpid(FChild, nullptr, 0);
        }
        close(FKeyboard);
        close(FTerminal);
    }
    PromptAtTerminal(const PromptAtTerminal&) = delete;
    PromptAtTerminal& operator=(const PromptAtTerminal&) = delete;

    // Reads what the program shows until `text` has come; false if it did not.
    bool WaitFor(const std::string& text)
    {
        for (int waited = 0; waited < kTimeLimitMilliseconds; waited += kPollMilliseconds) {
            ReadShown();
            if (FShown.find(text) != std::string::npos) return true;
        }
        return false;
    }
    void Type(const std::string& keys)
    {
        ASSERT_EQ(write(FKeyboard, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    void Send(int signalNumber) { kill(FChild, signalNumber); }
    bool EchoOn() const
    {
        termios settings{};
        tcgetattr(FTerminal, &settings);
        return (settings.c_lflag & ECHO) != 0;
    }
    // How the program ended (a status of waitpid); fails the test if it did not.
    int WaitForEnd()
    {
        int status = 0;
        for (int waited = 0; waited < kTimeLimitMilliseconds; waited += kPollMilliseconds) {
            if (waitpid(FChild, &status, WNOHANG) == FChild) {
                FEnded = true;
                ReadShown();
                return status;
            }
            ReadShown();
        }
        ADD_FAILURE() << "set-password did not end; it showed:\n" << FShown;
        return status;
    }
    const std::string& Shown() const { return FShown; }

private:
    void ReadShown()
    {
        pollfd ready = {FKeyboard, POLLIN, 0};
        while (poll(&ready, 1, kPollMilliseconds) > 0 && (ready.revents & POLLIN)) {
            char buffer[256];
            const ssize_t count = read(FKeyboard, buffer, sizeof buffer);
            if (count <= 0) return;
            FShown.append(buffer, static_cast<std::size_t>(count));
        }
    }

    int FKeyboard = -1;
    int FTerminal = -1;
    pid_t FChild = -1;
    bool FEnded = false;
    std::string FShown;
};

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
        PromptAtTerminal terminal;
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
