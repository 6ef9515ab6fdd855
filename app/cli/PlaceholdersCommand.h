// tolvane-cli placeholders: what is left to re-key after a fix. Lists every
// placeholder still in a practice (repair/PlaceholderList.h), one
// tab-separated line each (its fix --list line, then the date it was
// inserted and how many transactions, cases and claims name it), or one JSON
// document with --json.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"

#include <ostream>

const CommandSyntax& PlaceholdersSyntax();

// The lines (or the JSON) go to `out`; errors to `notes`. Returns the exit code.
int RunPlaceholdersCommand(const Arguments& arguments, std::ostream& out, std::ostream& notes);
