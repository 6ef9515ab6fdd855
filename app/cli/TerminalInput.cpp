#include "app/cli/TerminalInput.h"

#include "app/cli/Terminal.h"

#include <iostream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// The console's input mode from before echo was turned off, for the Ctrl-C
// handler to put back.
HANDLE gConsoleInput = INVALID_HANDLE_VALUE;
DWORD gConsoleModeBefore = 0;

// Puts the console's echo back and ends the prompt's line; returning FALSE
// lets the default handler end the program as Ctrl-C does.
BOOL WINAPI RestoreConsoleAndEnd(DWORD)
{
    SetConsoleMode(gConsoleInput, gConsoleModeBefore);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "\n", 1, &written, nullptr);
    return FALSE;
}

// Turns the console's echo off for as long as it lives, and puts it back
// however the prompt ends: a line, the end of input, an error, or Ctrl-C or
// Ctrl-Break, which end the program.
class EchoOff {
public:
    EchoOff()
    {
        gConsoleInput = GetStdHandle(STD_INPUT_HANDLE);
        GetConsoleMode(gConsoleInput, &gConsoleModeBefore);
        SetConsoleCtrlHandler(RestoreConsoleAndEnd, TRUE);
        SetConsoleMode(gConsoleInput, gConsoleModeBefore & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    }
    ~EchoOff()
    {
        SetConsoleMode(gConsoleInput, gConsoleModeBefore);
        SetConsoleCtrlHandler(RestoreConsoleAndEnd, FALSE);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
};
#else
// The signals that end a program at a prompt: Ctrl-C, Ctrl-\, a closed
// terminal, kill.
const int kEndingSignals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};

// The terminal's settings from before echo was turned off, for the signal
// handler to put back.
termios gTerminalBefore{};

// Puts the terminal back, ends the line the prompt was on, and ends the
// program by the same signal with its default action, so that the shell sees
// an interrupted program. Calls async-signal-safe functions only.
void RestoreTerminalAndEnd(int signalNumber)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &gTerminalBefore);
    const char newline = '\n';
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, &newline, 1);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signalNumber, &byDefault, nullptr);
    raise(signalNumber);
}

// Turns the terminal's echo off for as long as it lives, and puts it back
// however the prompt ends: a line, the end of input, an error, or a signal
// that ends the program.
class EchoOff {
public:
    EchoOff()
    {
        tcgetattr(STDIN_FILENO, &gTerminalBefore);
        struct sigaction restoring {};
        restoring.sa_handler = RestoreTerminalAndEnd;
        sigemptyset(&restoring.sa_mask);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            sigaction(kEndingSignals[i], &restoring, &FActionsBefore[i]);
        termios quiet = gTerminalBefore;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff()
    {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &gTerminalBefore);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            sigaction(kEndingSignals[i], &FActionsBefore[i], nullptr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    struct sigaction FActionsBefore[std::size(kEndingSignals)]{};
};
#endif

}  // namespace

bool StandardInputIsTerminal() { return IsTerminal(stdin); }

std::string ReadLineWithoutEcho(const std::string& prompt, std::ostream& out)
{
    std::string line;
    {
        EchoOff quiet;  // before the prompt shows, so that nothing typed at it is shown
        out << prompt << std::flush;
        std::getline(std::cin, line);
    }
    out << std::endl;
    return line;
}
