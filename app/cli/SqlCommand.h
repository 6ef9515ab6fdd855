// tolvane-cli sql: runs one statement on a connect path through the same
// connection and query objects as the repair run, and prints its result.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"

#include <ostream>

const CommandSyntax& SqlSyntax();
void RunSqlCommand(const Arguments& arguments, std::ostream& out);
