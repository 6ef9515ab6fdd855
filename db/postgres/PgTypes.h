// Values between the engine and the server: result cells read into the
// engine's values, and parameter values in the text form the server reads,
// checked against the column they are written into the way the local server
// checks its typed columns.
#pragma once

#include "db/DbResult.h"
#include "db/DbValue.h"
#include "db/postgres/PgDialect.h"

#include <libpq-fe.h>

#include <optional>
#include <string>

// The server's type numbers the engine knows.
namespace PgType {
inline constexpr Oid Bool = 16;
inline constexpr Oid Int8 = 20;
inline constexpr Oid Int2 = 21;
inline constexpr Oid Int4 = 23;
inline constexpr Oid Text = 25;
inline constexpr Oid Oid_ = 26;
inline constexpr Oid Float4 = 700;
inline constexpr Oid Float8 = 701;
inline constexpr Oid Unknown = 705;
inline constexpr Oid Bpchar = 1042;
inline constexpr Oid Varchar = 1043;
inline constexpr Oid Date = 1082;
inline constexpr Oid Time = 1083;
inline constexpr Oid Timestamp = 1114;
inline constexpr Oid TimestampTz = 1184;
inline constexpr Oid Numeric = 1700;
}  // namespace PgType

// Appends the cell in row `row`, column `column` of `source`: integers as
// integers, logical values as 1 or 0 (as the local server holds them),
// numbers as reals, everything else as its text.
void AppendServerCell(DbResult& result, const PGresult* source, int row, int column);

// The type of a result column as the engine names it ("integer", "char"...;
// a character column has no width on the server).
std::string ServerTypeName(Oid type);

// The type a parameter gets when the server cannot tell it from the
// statement: that of its value (int8, float8, text).
Oid TypeOfValue(const DbValue& value);

// The text sent for a parameter of `type` (nothing: NULL). An empty text in
// a number or date parameter is NULL. A value written into a column
// (`target`) that the column's type cannot hold is refused with the local
// server's message, e.g. 'abc' is refused: MWCAS."Case Number" holds whole
// numbers from -2147483648 to 2147483647; elsewhere the server judges it.
std::optional<std::string> ParamText(const DbValue& value, Oid type, const std::optional<ParamTarget>& target);
