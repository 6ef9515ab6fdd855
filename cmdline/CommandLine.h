// Reads the words of a command line by a command's syntax, with Qt's
// QCommandLineParser: "--name VALUE" and "--name=VALUE" alike, "--" ending
// the options, and -h or --help on every command. The words are taken as
// bytes, so a path or a statement in any encoding arrives unchanged.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"

#include <string>
#include <vector>

// The help option every command takes besides its own, and its short form.
inline constexpr char kHelpOption[] = "--help";
inline constexpr char kHelpShortOption[] = "-h";

// `words` are what follows the program name (or the command name). Throws
// UsageError for an unknown option, an option missing its value or given a
// value it does not take, and a value given twice.
Arguments ReadCommandLine(const CommandSyntax& syntax, const std::vector<std::string>& words);
