// The statements, in the dialect, that make a laid-out table (TableLayout.h)
// on an engine: Create Table with its columns, NOT NULL, defaults and the
// keys declared with it, and Create Index for each of its indexes.
//
// Every name is written quoted as the engine is to store it: a name the
// dialect may write bare (letters, digits and '_') in lower case, as the
// server folds a bare name (the table MWCAS is mwcas, as a Create Table
// MWCAS makes it there), any other name as it is. Statements written bare
// reach such names as they reach every other, letter case ignored.
#pragma once

#include "db/TableLayout.h"

#include <string>
#include <vector>

// The name as the statements below write it (unquoted).
std::string StoredName(const std::string& name);

std::string CreateTableStatement(const TableLayout& table);
std::vector<std::string> CreateIndexStatements(const TableLayout& table);

// The table's columns as a list of quoted names, in their order.
std::string QuotedColumnList(const TableLayout& table);
