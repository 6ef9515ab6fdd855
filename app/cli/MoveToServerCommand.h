// tolvane-cli move-to-server: moves a practice from its data dictionary file
// onto an empty database on a PostgreSQL server, all or nothing
// (db/PracticeMove.h), and keeps the file beside the server dictionary that
// takes its place.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"

#include <ostream>

const CommandSyntax& MoveToServerSyntax();
// What was moved goes to `out`; the progress line, on a terminal, to `terminal`.
void RunMoveToServerCommand(const Arguments& arguments, std::ostream& out, std::ostream& terminal);
