// Rows in the text format of the server's COPY: one line a row, its fields
// separated by tabs, NULL written \N, and in a text a backslash and the
// characters \b \f \n \r \t \v written as those escapes.
//
// Each value is written the way the server writes it back (COPY ... TO) once
// its column holds it: a whole number as its digits, a logical value as t or
// f, a number of a numeric(p,s) column with its s decimals, a date, a date
// and time or a time in ISO form, a text as it is. So the line of a row read
// back from the server is the line that was sent, byte for byte, and a table
// is checked by comparing the lines of both sides.
//
// A value is checked against its column first: one the column cannot hold as
// it is, or would change (a text in a number column, a number with more
// decimals than the column keeps, a date that is none, a text that is not
// UTF-8), is refused with a CopyRefusal, so that nothing reaches the server
// changed.
#pragma once

#include "db/DbValue.h"
#include "db/postgres/ServerColumns.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// What is wrong with a value: "not a whole number from -32768 to 32767".
class CopyRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How the values of one column are written, told from its type on the server.
struct CopyColumn {
    enum class Kind { Logical, Whole, Decimal, Real, Date, DateTime, Time, Text };
    Kind kind = Kind::Text;
    std::int64_t least = 0;  // Whole: the range the column holds
    std::int64_t most = 0;
    // Decimal: the digits and decimals of numeric(p,s), -1 when the column
    // has none; Real: the decimal digits the type keeps (15, or 6 for real).
    int precision = -1;
    int scale = -1;
    std::string typeText;  // the server's name of the type, for the messages: "numeric(10,2)"
};

CopyColumn CopyColumnOf(const ServerColumn& column);

// Appends the field of `value` for `column` to `line`. Throws CopyRefusal.
void AppendCopyField(std::string& line, const DbValue& value, const CopyColumn& column);
