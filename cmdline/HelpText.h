// The texts a program prints when asked: its help, written from a command's
// syntax table, and its version.
#pragma once

#include "cmdline/CommandSyntax.h"

#include <string>

// The usage line (every form), the description, then each option with its
// description, -h and --help last:
//
//     usage: tolvane-cli demo DIR [--transactions N] [--seed S]
//
//     Creates a demo root data directory ...
//
//     Options:
//       --transactions N  ...
//       -h, --help        shows this help
std::string HelpText(const CommandSyntax& syntax);

// The program name and Tolvane's version: "tolvane-cli 1.0".
std::string VersionText(const CommandSyntax& syntax);
