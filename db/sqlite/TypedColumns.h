// The practice database's columns are typed: an integer column holds whole
// numbers within 32 bits, a logical column True or False, a numeric column
// numbers, a date column dates and a date-and-time column dates and times.
// SQLite keeps whatever it is given, so every link checks what is written:
//
// - an empty text written into a number, date or date-and-time column is
//   stored as NULL (no value);
// - any other value that is not of the column's type is refused with a
//   message naming the table, the column and the value.
//
// The checks are temporary triggers of the link: they live in the link's own
// temporary schema, so the file is not changed and other programs reading it
// see nothing of them. Values already stored are left as they are.
#pragma once

#include <sqlite3.h>

#include <string>

// Makes the function the checks call known to the link; once per link.
void RegisterTypeCheckFunction(sqlite3* db);

// Installs (or renews) the checks of one table of `schema`.
void InstallTypeChecks(sqlite3* db, const std::string& schema, const std::string& table);

// Installs the checks of every table of `schema`.
void InstallTypeChecksOfSchema(sqlite3* db, const std::string& schema);
