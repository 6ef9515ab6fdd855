// The checks of typed columns, through a link as the sessions open one. The
// input's first line names the table (its columns are named after it), the
// rest is a value, written into each typed column as a text, and its first bytes
// read as a whole number and as a real number, by an insert and by an update.
// A value either is refused with the checks' message, or is stored as one of
// the column's type (an empty text as no value); nothing else happens.
#include "db/DbError.h"
#include "db/SqlLexer.h"
#include "db/sqlite/SqliteHandle.h"
#include "db/sqlite/SqliteSession.h"
#include "db/sqlite/TypedColumns.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstring>
#include <functional>
#include <optional>
#include <regex>

namespace {

struct TypedColumn {
    const char* suffix;  // after the table's name
    const char* declaredType;
    std::function<bool(const DbValue&)> holds;  // what may be stored, NULL aside

    std::string name(const std::string& table) const { return table + suffix; }
};

bool IsWholeNumber(const DbValue& value, std::int64_t low, std::int64_t high)
{
    const auto* number = std::get_if<std::int64_t>(&value);
    return number && *number >= low && *number <= high;
}

bool IsTextLike(const DbValue& value, const std::regex& pattern)
{
    const auto* text = std::get_if<std::string>(&value);
    return text && std::regex_match(*text, pattern);
}

const std::regex Date("[0-9]{4}-[0-9]{2}-[0-9]{2}");
const std::regex DateAndTime("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
const std::regex Time("[0-9]{2}:[0-9]{2}:[0-9]{2}");

const TypedColumn Columns[] = {
    {"_i", "integer", [](const DbValue& v) { return IsWholeNumber(v, -2147483648LL, 2147483647LL); }},
    {"_l", "logical", [](const DbValue& v) { return IsWholeNumber(v, 0, 1); }},
    {"_n", "numeric(10,2)",
     [](const DbValue& v) { return std::holds_alternative<std::int64_t>(v) || std::holds_alternative<double>(v); }},
    {"_d", "date", [](const DbValue& v) { return IsTextLike(v, Date); }},
    {"_ts", "timestamp", [](const DbValue& v) { return IsTextLike(v, DateAndTime); }},
    {"_t", "time", [](const DbValue& v) { return IsTextLike(v, Time); }},
};

// The ways the value is written: its text, and its first bytes read as numbers.
std::vector<DbValue> WrittenValues(std::string_view value)
{
    char bytes[8] = {};
    value.copy(bytes, sizeof bytes);
    std::int64_t whole = 0;
    double real = 0;
    std::memcpy(&whole, bytes, sizeof whole);
    std::memcpy(&real, bytes, sizeof real);
    return {std::string(value), whole, real};
}

// One link for every input, as a session configures it.
sqlite3* Link()
{
    static const SqlitePtr link = [] {
        SqlitePtr db = OpenSqlite(":memory:", true);
        SqliteSession::Configure(db.get());
        return db;
    }();
    return link.get();
}

// A table with a column of each type, dropped with its checks when done.
class TypedTable {
public:
    explicit TypedTable(std::string name) : FName(std::move(name))
    {
        std::string columns;
        for (const TypedColumn& column : Columns)
            columns += (columns.empty() ? "" : ", ") + QuoteName(column.name(FName)) + " " + column.declaredType;
        ExecSql(FLink, "CREATE TABLE " + QuoteName(FName) + " (" + columns + ")");
    }
    ~TypedTable() { sqlite3_exec(FLink, ("DROP TABLE " + QuoteName(FName)).c_str(), nullptr, nullptr, nullptr); }
    TypedTable(const TypedTable&) = delete;
    TypedTable& operator=(const TypedTable&) = delete;

    void installChecks()
    {
        try {
            InstallTypeChecks(FLink, "main", FName);
        } catch (const DbError& error) {
            Finding(std::string("the checks of a table the engine created cannot be installed: ") + error.what());
        }
    }

    // Writes each value into the column, by an insert and by an update of
    // every row, and checks what is stored after each write that is not refused.
    void write(const TypedColumn& column, const std::vector<DbValue>& values)
    {
        const std::string name = QuoteName(column.name(FName));
        const std::string table = QuoteName(FName);
        Statement insert(FLink, "INSERT INTO " + table + " (" + name + ") VALUES (:v)");
        Statement update(FLink, "UPDATE " + table + " SET " + name + " = :v");
        Statement stored(FLink, "SELECT " + name + " FROM " + table);
        for (const DbValue& value : values) {
            for (Statement* statement : {&insert, &update}) {
                if (written(*statement, value)) checkStored(column, stored);
            }
        }
    }

private:
    static bool written(Statement& statement, const DbValue& value)
    {
        statement.bind(1, value);
        try {
            statement.step();
        } catch (const DbError& error) {
            Expect(std::string_view(error.what()).find(" is refused: ") != std::string_view::npos,
                   std::string("a write failed otherwise than refused: ") + error.what());
            return false;
        }
        statement.reset();
        return true;
    }

    static void checkStored(const TypedColumn& column, Statement& stored)
    {
        while (stored.step()) {
            const DbValue read = stored.column(0);
            Expect(std::holds_alternative<std::monostate>(read) || column.holds(read),
                   std::string("a value not of the type stored in a ") + column.declaredType + " column");
        }
        stored.reset();
    }

    sqlite3* const FLink = Link();
    std::string FName;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [name, value] = FirstLineAndRest(InputText(data, size));
    std::optional<TypedTable> table;
    try {
        table.emplace(std::string(name));
    } catch (const DbError&) {
        return 0;  // a name the engine does not take for a table
    }
    table->installChecks();
    for (const TypedColumn& column : Columns) table->write(column, WrittenValues(value));
    return 0;
}
