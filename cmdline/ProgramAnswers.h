// What a program answers from its command line before it starts its work:
// its help or version when asked, and a command line it did not understand.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"
#include "cmdline/UsageError.h"

#include <optional>
#include <string>
#include <vector>

// The exit codes of every program: done, an error, a command line not
// understood; and, of tolvane-cli check, orphans found and damage found (the
// practice needs more than Tolvane can give).
inline constexpr int kExitDone = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitOrphansFound = 3;
inline constexpr int kExitDamageFound = 4;

// The row a program's own table carries for --version.
OptionSyntax VersionOption();

// Prints "<program>: <problem>" and the help on standard error; gives kExitUsage.
int ReportUsageError(const CommandSyntax& syntax, const UsageError& error);

// Given --help, or --version when the syntax has that option, prints the
// help or the version on standard output and gives kExitDone; otherwise
// nothing, and the program goes on.
std::optional<int> AnswerHelpOrVersion(const CommandSyntax& syntax, const Arguments& arguments);

// For a program that takes no words but its options --help and --version:
// reads the words by the syntax and answers them as above, a command line
// not understood included.
std::optional<int> AnswerCommandLine(const CommandSyntax& syntax, const std::vector<std::string>& words);

// Whether the words, read by the syntax, ask for the help or the version
// (words not understood do not).
bool AsksForHelpOrVersion(const CommandSyntax& syntax, const std::vector<std::string>& words);
