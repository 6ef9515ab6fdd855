// tolvane-cli as a user runs it in a terminal window: a pseudo-terminal is
// its controlling terminal and its standard input, and its standard output
// and standard error unless they go to files. The test holds the terminal's
// other side: it reads what the program shows, types, and sends signals.
#pragma once

#include "tests/support/TempDir.h"

#include <sys/types.h>

#include <string>
#include <vector>

// Where the program's standard output or standard error goes.
enum class Sink { Terminal, File };

class ProgramOnTerminal {
public:
    // Starts tolvane-cli with `arguments` and `environment` ("NAME=value" each).
    ProgramOnTerminal(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                      Sink out = Sink::Terminal, Sink err = Sink::Terminal);
    // A program still running is killed.
    ~ProgramOnTerminal();
    ProgramOnTerminal(const ProgramOnTerminal&) = delete;
    ProgramOnTerminal& operator=(const ProgramOnTerminal&) = delete;

    // Reads what the program shows until `text` has come; false if it did not.
    bool WaitFor(const std::string& text);
    void Type(const std::string& keys);
    void Send(int signalNumber);
    bool EchoOn() const;
    // How the program ended (a status of waitpid); fails the test if it did not.
    int WaitForEnd();

    const std::string& Shown() const { return FShown; }  // all the terminal received
    std::string Out() const;                             // standard output, when it went to a file
    std::string Err() const;                             // standard error, when it went to a file

private:
    void ReadShown();

    TempDir FFiles;
    int FKeyboard = -1;
    int FTerminal = -1;
    pid_t FChild = -1;
    bool FEnded = false;
    std::string FShown;
};

// The environment of the test, with `changes` ("NAME=value" each) in place
// of its own values of those names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes);
