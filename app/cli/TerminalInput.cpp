#include "app/cli/TerminalInput.h"

#include "app/cli/Terminal.h"

#include <iostream>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Turns the terminal's echo off for as long as it lives.
class EchoOff {
public:
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
#ifdef _WIN32
    EchoOff() : FInput(GetStdHandle(STD_INPUT_HANDLE))
    {
        GetConsoleMode(FInput, &FSaved);
        SetConsoleMode(FInput, FSaved & ~ENABLE_ECHO_INPUT);
    }
    ~EchoOff() { SetConsoleMode(FInput, FSaved); }

private:
    HANDLE FInput;
    DWORD FSaved = 0;
#else
    EchoOff()
    {
        tcgetattr(STDIN_FILENO, &FSaved);
        termios quiet = FSaved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff() { tcsetattr(STDIN_FILENO, TCSAFLUSH, &FSaved); }

private:
    termios FSaved{};
#endif
};

}  // namespace

bool StandardInputIsTerminal() { return IsTerminal(stdin); }

std::string ReadLineWithoutEcho()
{
    EchoOff quiet;
    std::string line;
    std::getline(std::cin, line);
    return line;
}
