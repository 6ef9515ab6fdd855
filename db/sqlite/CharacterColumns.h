// Character columns compare as fixed-width character values do: trailing
// blanks carry no meaning. 'NELSA000  ' equals 'NELSA000' in every search,
// "not in", join, DISTINCT, "=" and unique key. SQLite gives exactly that with
// the RTRIM collating sequence declared on the column: comparisons, indexes
// and unique keys of the column all use it. Stored values are never rewritten.
//
// Tables created through the engine get the collation at once. A dictionary
// made before the engine declared it is upgraded inside a write transaction
// (its table declarations rewritten in the catalogue and the indexes of the
// upgraded tables rebuilt), so the upgrade commits with the first work that
// commits, and a rolled-back transaction leaves the file as it was.
#pragma once

#include "db/DbError.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

// The collating sequence of character columns.
inline constexpr const char* CharacterCollation = "RTRIM";

// Whether a declared type is a character type ("char(8)", "varchar(40)"...).
bool IsCharacterType(std::string_view declaredType);

// The CREATE TABLE statement with "COLLATE RTRIM" added to every character
// column that names no collating sequence of its own.
std::string WithCharacterCollation(std::string_view createTable);

// Whether a table of `schema` has character columns still compared with their
// trailing blanks.
bool NeedsCharacterUpgrade(sqlite3* db, const std::string& schema);

// The upgrade is impossible while a unique key holds values that differ only
// in trailing blanks: the rows must be mended first, with the file's own
// comparisons.
class CharacterTwinsError : public DbError {
public:
    using DbError::DbError;
};

// Declares the collation on those columns and rebuilds the indexes of their
// tables. Must run inside a transaction; on error the caller rolls it back.
// Values that differ only in trailing blanks under one unique key make it
// fail with a CharacterTwinsError naming the table; any other failure (a full
// disk...) is the engine's own error.
void UpgradeCharacterColumns(sqlite3* db, const std::string& schema);
