// tolvane-cli completion bash: prints a bash completion script written from
// the command tables themselves (each command's name and options, and what
// kind of value an option takes), so that it never drifts from the program.
// The Debian package installs what it prints at build time.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"

#include <ostream>
#include <string>
#include <vector>

struct NamedCommand {
    std::string name;
    const CommandSyntax* syntax;
};

const CommandSyntax& CompletionSyntax();

// `commands` are every command of the program, this one included.
void RunCompletionCommand(const Arguments& arguments, const std::vector<NamedCommand>& commands, std::ostream& out);
