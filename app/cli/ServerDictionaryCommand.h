// tolvane-cli server-dictionary PATH --host HOST --database NAME
//                               [--port PORT] [--sslmode MODE]
// Writes a server dictionary at PATH (a practice's …/MWDDF.ADD) naming an
// existing database on a PostgreSQL server; never replaces a file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

void RunServerDictionaryCommand(const std::vector<std::string>& words, std::ostream& out);
