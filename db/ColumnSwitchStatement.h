// The statement that switches a number column between a plain integer
// column, into which explicit numbers can be written, and an Autoinc column,
// which the engine numbers:
//
//   Alter Table <table>
//   Alter Column [<column>] [<column>] integer|Autoinc
//
// The engine reads it (db/sqlite/ColumnSwitch); this writes it, for the demo,
// the benchmark and the tests. The repair passes send their switches as fixed
// statement texts of their own.
#pragma once

#include <string>
#include <vector>

enum class SwitchTo { Integer, Autoinc };

// The statement's lines, for a query object.
std::vector<std::string> ColumnSwitchLines(const std::string& table, const std::string& column, SwitchTo type);
