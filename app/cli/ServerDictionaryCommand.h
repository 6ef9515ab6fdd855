// tolvane-cli server-dictionary: writes a server dictionary at a practice's
// dictionary path (…/MWDDF.ADD) naming an existing database on a PostgreSQL
// server; never replaces a file.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"

#include <ostream>

const CommandSyntax& ServerDictionarySyntax();
void RunServerDictionaryCommand(const Arguments& arguments, std::ostream& out);
