/*
 * Starts the program in a child process on one side of a pseudo-terminal and keeps the other side,
 * FKeyboard, for the test. ReadShown gathers what arrives there into FShown, which WaitFor
 * searches and WaitForEnd goes on filling while it polls for the child's end. FEnded records that
 * the child has been reaped, which decides what the destructor still has to do. Output sent to a
 * file bypasses FShown and is read back from the temporary folder, so it is complete only after
 * WaitForEnd has seen the end.
 */
#include "tests/cli/ProgramOnTerminal.h"

#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace {

// A safety limit for a program that is stuck; no test waits for it otherwise.
const int kTimeLimitMilliseconds = 60000;
const int kPollMilliseconds = 50;

// The pointers lead into the strings of `words`, which must outlive the result and stay unchanged
// until execve has used it.
std::vector<char*> NullTerminated(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProgramOnTerminal::ProgramOnTerminal(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment, Sink out, Sink err)
{
    if (openpty(&FKeyboard, &FTerminal, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    std::vector<std::string> words = {TOLVANE_CLI};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = environment;
    // The arrays and paths are built before the fork because allocating memory in the child could
    // deadlock on a lock another thread held.
    const std::vector<char*> argv = NullTerminated(words);
    const std::vector<char*> envp = NullTerminated(variables);
    const std::string outFile = (FFiles.path() / "out").string();
    const std::string errFile = (FFiles.path() / "err").string();

    FChild = fork();
    if (FChild < 0) throw std::runtime_error("fork failed");
    if (FChild == 0) {
        // Only async-signal-safe calls between fork and exec.
        setsid();
        // Only a session leader without a controlling terminal can take one, so setsid has to come
        // first.
        ioctl(FTerminal, TIOCSCTTY, 0);
        dup2(FTerminal, STDIN_FILENO);
        dup2(out == Sink::Terminal ? FTerminal : open(outFile.c_str(), O_WRONLY | O_CREAT, 0600), STDOUT_FILENO);
        dup2(err == Sink::Terminal ? FTerminal : open(errFile.c_str(), O_WRONLY | O_CREAT, 0600), STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve failed. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
}

ProgramOnTerminal::~ProgramOnTerminal()
{
    // Once reaped, the process id may belong to another process, so it must not be signalled
    // again.
    if (!FEnded) {
        kill(FChild, SIGKILL);
        waitpid(FChild, nullptr, 0);
    }
    close(FKeyboard);
    close(FTerminal);
}

bool ProgramOnTerminal::WaitFor(const std::string& text)
{
    // 60000 / 50 gives 1200 rounds. Each lasts until the terminal has been quiet for 50 ms, so
    // steady output stretches the limit.
    for (int waited = 0; waited < kTimeLimitMilliseconds; waited += kPollMilliseconds) {
        ReadShown();
        // The search covers everything since the start, so text shown before the call also counts.
        if (FShown.find(text) != std::string::npos) return true;
    }
    return false;
}

void ProgramOnTerminal::Type(const std::string& keys)
{
    ASSERT_EQ(write(FKeyboard, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void ProgramOnTerminal::Send(int signalNumber) { kill(FChild, signalNumber); }

bool ProgramOnTerminal::EchoOn() const
{
    // Both sides share one set of terminal settings, so this sees a change the program made.
    termios settings{};
    tcgetattr(FTerminal, &settings);
    return (settings.c_lflag & ECHO) != 0;
}

int ProgramOnTerminal::WaitForEnd()
{
    int status = 0;
    for (int waited = 0; waited < kTimeLimitMilliseconds; waited += kPollMilliseconds) {
        // WNOHANG keeps the loop reading: a program blocked on a full terminal buffer would never
        // end.
        if (waitpid(FChild, &status, WNOHANG) == FChild) {
            FEnded = true;
            // Picks up what the program wrote between the last read and its end.
            ReadShown();
            return status;
        }
        ReadShown();
    }
    ADD_FAILURE() << "tolvane-cli did not end; it showed:\n" << FShown;
    return status;
}

std::string ProgramOnTerminal::Out() const { return FileBytes(FFiles.path() / "out"); }
std::string ProgramOnTerminal::Err() const { return FileBytes(FFiles.path() / "err"); }

void ProgramOnTerminal::ReadShown()
{
    pollfd ready = {FKeyboard, POLLIN, 0};
    while (poll(&ready, 1, kPollMilliseconds) > 0 && (ready.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t count = read(FKeyboard, buffer, sizeof buffer);
        if (count <= 0) return;
        FShown.append(buffer, static_cast<std::size_t>(count));
    }
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes)
{
    const auto changed = [&](const char* variable) {
        for (const std::string& change : changes) {
            // The compared length includes the equals sign: "HOME=/x" gives 5, so "HOME=/root" is
            // replaced but "HOMEDIR=/y" is kept.
            const std::size_t nameEnd = change.find('=') + 1;
            if (std::strncmp(variable, change.c_str(), nameEnd) == 0) return true;
        }
        return false;
    };
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        if (!changed(*variable)) environment.emplace_back(*variable);
    environment.insert(environment.end(), changes.begin(), changes.end());
    return environment;
}
