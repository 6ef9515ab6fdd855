// The Autoinc column type. The engine accepts "Autoinc" as a declared column
// type (numeric affinity: the text '123' is stored as the number 123); what
// makes a column Autoinc is a set of three triggers on its table:
//
//   - an insert that gives the column a value is refused;
//   - an insert that leaves it out (or gives NULL) gets the next number,
//     one more than the largest the column holds; it is refused when that
//     is the largest number a column can hold, 2147483647 (AutoincLimit.h);
//   - an update that changes a value the column holds is refused.
//
// The triggers are named "autoinc:<table>:<column>:<role>", so they are both
// the rule and the record that the column is Autoinc: they stay with the file
// across closing and reopening. A column declared Autoinc whose triggers were
// dropped by the column switch is a plain integer column.
//
// An Autoinc column must accept NULL for the moment between the insert and
// the numbering: it is declared without NOT NULL. An index on it keeps the
// numbering fast on large tables.
#pragma once

#include <sqlite3.h>

#include <string>

inline constexpr const char* AutoincTypeName = "Autoinc";

bool HasAutoincTriggers(sqlite3* db, const std::string& schema, const std::string& table, const std::string& column);
void InstallAutoincTriggers(sqlite3* db, const std::string& schema, const std::string& table,
                            const std::string& column);
void DropAutoincTriggers(sqlite3* db, const std::string& schema, const std::string& table, const std::string& column);

// After CREATE TABLE: makes every column declared Autoinc an Autoinc column.
void InstallDeclaredAutoincColumns(sqlite3* db, const std::string& schema, const std::string& table);

// The column's type as the engine names it: "Autoinc" for an Autoinc column,
// "integer" for one declared Autoinc but switched to integer, else its declared
// type in lower case ("char(10)", "integer": the engine itself reports the
// common type names in upper case).
std::string EffectiveColumnType(sqlite3* db, const std::string& schema, const std::string& table,
                                const std::string& column, const std::string& declaredType);
