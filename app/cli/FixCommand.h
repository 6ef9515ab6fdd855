// tolvane-cli fix: picks a practice, runs the chosen repair steps through the
// same repair run as the window, and prints the count lines.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"

#include <ostream>

const CommandSyntax& FixSyntax();

// The count lines go to `out`; a note that no step was chosen goes to `notes`.
void RunFixCommand(const Arguments& arguments, std::ostream& out, std::ostream& notes);
