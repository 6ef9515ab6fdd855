// tolvane-cli sql: runs one statement on a connect path through the same
// connection and query objects as the repair run, and prints its result.
#pragma once

#include <ostream>
#include <string>
#include <vector>

void RunSqlCommand(const std::vector<std::string>& words, std::ostream& out);
