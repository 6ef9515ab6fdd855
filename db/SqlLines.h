// A statement as a query object holds it: a list of lines, sent to the
// engine each followed by CR LF (the last line too).
#pragma once

#include <string>
#include <vector>

// The statement's lines: split at each line end (LF or CR LF), so a
// statement of one line is one line, and an empty statement one empty line.
std::vector<std::string> SqlLines(const std::string& statement);

// The statement as sent: each line followed by CR LF, the last line too.
std::string JoinSqlLines(const std::vector<std::string>& lines);
