// tolvane-cli fix and check: pick a practice (or take every practice of the
// list), run the chosen repair steps through the same repair run as the
// window, and print the count lines or, with --json, one JSON document.
// `check` is a dry run whose exit code says whether orphans were found.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

const CommandSyntax& FixSyntax();
const CommandSyntax& CheckSyntax();

// The count lines (or the JSON) go to `out`; notes and errors to `notes`.
// Each returns the program's exit code.
int RunFixCommand(const Arguments& arguments, std::ostream& out, std::ostream& notes);
int RunCheckCommand(const Arguments& arguments, std::ostream& out, std::ostream& notes);

// A command line of check that was not understood, when it asks for
// --nagios: the UNKNOWN status line on `out` and its exit code, as a
// monitoring plugin answers options it cannot read; otherwise nothing.
std::optional<int> AnswerCheckUsageError(const std::vector<std::string>& words, const std::string& error,
                                         std::ostream& out);
