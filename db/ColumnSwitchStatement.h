// The statement that switches a number column between a plain integer
// column, into which explicit numbers can be written, and an Autoinc column,
// which the engine numbers:
//
//   Alter Table <table>
//   Alter Column [<column>] [<column>] integer|Autoinc
//
// This reads it, for both engines (each carries it out in its own way:
// db/sqlite/ColumnSwitch, db/postgres/PgColumnSwitch), and writes it, for the
// demo, the benchmark and the tests. The repair passes send their switches as
// fixed statement texts of their own.
//
// As read, names may be bare, bracketed or double-quoted, keywords in any
// letter case, with any white space (CR LF line ends included) between the
// words, and the type is any type the engine knows: the engine decides
// which switches it carries out.
#pragma once

#include "db/SqlLexer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class SwitchTo { Integer, Autoinc };

// The statement's lines, for a query object.
std::vector<std::string> ColumnSwitchLines(const std::string& table, const std::string& column, SwitchTo type);

// A column switch as read: the column's old and new names and its new type.
struct ColumnSwitch {
    std::string table;
    std::string oldName;
    std::string newName;
    std::string newType;
};

// The switch the statement asks for, or nothing when the statement is not a
// column switch. Throws DbError for a column switch that is not well formed.
std::optional<ColumnSwitch> ParseColumnSwitch(std::string_view sql, const std::vector<SqlToken>& tokens);
