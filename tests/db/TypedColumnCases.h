// What typed columns take and refuse, the same on both engines: whole
// numbers within 32 bits in integer columns, empty texts stored as no value in number and date
// columns, anything else not of the column's type refused with a message
// naming table, column and value.
#pragma once

#include "db/SqlLexer.h"
#include "tests/db/DbFixture.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

struct TypedCase {
    const char* column;
    const char* written;       // the parameter's text
    const char* stored;        // as read back, "(null)" for no value; "" when refused
    const char* localStorage;  // the local engine's storage class of the value stored
    const char* refusal;       // the message after the value it names, when refused
};

inline const TypedCase kTypedCases[] = {
    {"i", "12", "12", "integer", ""},
    {"i", "-2147483648", "-2147483648", "integer", ""},
    {"i", "", "(null)", "null", ""},
    {"i", "abc", "", "", "is refused: T.\"i\" holds whole numbers from -2147483648 to 2147483647"},
    {"i", "2147483648", "", "", "is refused: T.\"i\" holds whole numbers from -2147483648 to 2147483647"},
    {"i", "1.5", "", "", "is refused: T.\"i\" holds whole numbers from -2147483648 to 2147483647"},
    {"l", "1", "1", "integer", ""},
    {"l", "2", "", "", "is refused: T.\"l\" holds logical values (True or False)"},
    {"n", "10.25", "10.25", "real", ""},
    {"n", "", "(null)", "null", ""},
    {"n", "ten", "", "", "is refused: T.\"n\" holds numbers"},
    {"d", "2024-02-29", "2024-02-29", "text", ""},
    {"d", "", "(null)", "null", ""},
    {"d", "2023-02-29", "", "", "is refused: T.\"d\" holds dates (YYYY-MM-DD)"},
    {"ts", "2024-05-01 13:45:00", "2024-05-01 13:45:00", "text", ""},
    {"ts", "yesterday", "", "", "is refused: T.\"ts\" holds dates and times (YYYY-MM-DD HH:MM:SS)"},
    {"c", "42", "42", "text", ""},
};

// The table the cases are written into: a column of each type.
inline void CreateTypedTable(TDbConnection& db)
{
    Exec(db, {"Create Table T (k char(5), i integer, l logical, n numeric(10,2), d date, ts timestamp, c char(5))"});
}

// The value of the only row of T in `column`, "(null)" for no value, or "no row".
inline std::string StoredIn(TDbConnection& db, const std::string& column)
{
    const std::vector<std::string> values = Column(db, {"Select " + column + " v From T"}, "v");
    if (values.empty()) return "no row";
    if (Column(db, {"Select Count(*) n From T Where " + column + " Is Null"}, "n") == std::vector<std::string>{"1"})
        return "(null)";
    return values[0];
}

// How the cases' values are written into the statement: as a query
// parameter only, or also as a text and, where the value is a number, as a
// bare number.
enum class WrittenAs { Parameter, EveryWay };

// The statement's spellings of `written` that `ways` asks for; an empty
// spelling stands for the parameter :v.
inline std::vector<std::string> Spellings(const std::string& written, WrittenAs ways)
{
    std::vector<std::string> spellings = {""};
    if (ways == WrittenAs::Parameter) return spellings;
    spellings.push_back(QuoteText(written));
    char* end = nullptr;
    if (!written.empty() && (std::strtod(written.c_str(), &end), *end == '\0')) spellings.push_back(written);
    return spellings;
}

// Writes each case into the empty table T as an insert, in the spellings
// `ways` asks for, and checks what is stored or refused. `checkStored`,
// when given, checks more of a stored value the engine's own way, while its
// row is there.
inline void ExpectTypedCasesOnInsert(TDbConnection& db, WrittenAs ways,
                                     const std::function<void(const TypedCase&)>& checkStored = {})
{
    for (const TypedCase& c : kTypedCases) {
        for (const std::string& spelling : Spellings(c.written, ways)) {
            SCOPED_TRACE(std::string(c.column) + " <- " +
                         (spelling.empty() ? ":v = '" + std::string(c.written) + "'" : spelling));
            Exec(db, {"Delete From T"});
            TDbQuery insert("qryInsert", db,
                            {std::string("Insert Into T (k, ") + c.column + ") Values ('row', " +
                             (spelling.empty() ? ":v" : spelling) + ")"});
            if (spelling.empty()) insert.SetParam("v", c.written);
            const std::string error = ErrorOf([&] { insert.ExecSQL(); });
            if (*c.refusal) {
                // The value as the engine holds it when it checks: a text,
                // or a number where the local engine made one of the text.
                const std::string quoted = "qryInsert: " + QuoteText(c.written) + " " + c.refusal;
                const std::string bare = "qryInsert: " + std::string(c.written) + " " + c.refusal;
                EXPECT_TRUE(error == quoted || error == bare) << error;
                EXPECT_EQ(StoredIn(db, c.column), "no row");
            } else {
                EXPECT_EQ(error, "no error");
                EXPECT_EQ(StoredIn(db, c.column), c.stored);
                if (checkStored) checkStored(c);
            }
        }
    }
}
