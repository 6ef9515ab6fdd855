// Scripts of several statements, such as the schema scripts: split at each
// ';' that stands outside quotes and comments, and run one statement after
// the other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TDbConnection;

// The statements of a script, each without its ';' and without the comments
// and blanks before and after it. A script of comments and blanks alone has no statements.
std::vector<std::string> SplitSqlScript(std::string_view script);

// Runs the statements on the connection, in order, as the query object
// `queryName` (the name the errors carry).
void RunSqlStatements(TDbConnection& connection, const std::vector<std::string>& statements,
                      const std::string& queryName);

// Runs every statement of the script, as RunSqlStatements does.
void RunSqlScript(TDbConnection& connection, std::string_view script, const std::string& queryName);
