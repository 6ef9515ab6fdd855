/*
 * Reads a dictionary's tables, keys, indexes and rows through one connection inside one
 * transaction, so that layouts and rows belong to the same state of the file. The constructor
 * opens the link, begins the transaction and collects the layouts from SQLite's catalogue;
 * rowCount and readRows then work on that link until close() ends the transaction. What is not
 * taken into the layouts, such as views, triggers and indexes on expressions, is gathered by name
 * so that it can be reported.
 */
#include "db/sqlite/DictionaryReader.h"

#include "db/AsciiText.h"
#include "db/DbError.h"
#include "db/FilePaths.h"
#include "db/LayoutStatements.h"
#include "db/PathResolver.h"
#include "db/SqlLexer.h"
#include "db/sqlite/AutoincColumns.h"
#include "db/sqlite/DictionaryLogin.h"
#include "db/sqlite/LocalServer.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

const char* const kTables = "SELECT name FROM main.sqlite_master WHERE type = 'table'"
                            " AND name NOT LIKE 'sqlite~_%' ESCAPE '~' ORDER BY rowid";
const char* const kColumns =
    "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, 'main') ORDER BY cid";
const char* const kIndexes =
    "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1, 'main') ORDER BY name";
// The condition key = 1 leaves out the row identifier that SQLite appends to an index's columns.
const char* const kIndexColumns =
    "SELECT cid, name, \"desc\" FROM pragma_index_xinfo(?1, 'main') WHERE key = 1 ORDER BY seqno";
// Views, and triggers but those that make a column Autoinc (AutoincColumns.h).
const char* const kOtherObjects = "SELECT type, name, tbl_name FROM main.sqlite_master WHERE type = 'view'"
                                  " OR (type = 'trigger' AND name NOT LIKE 'autoinc:%') ORDER BY rowid";

const char* const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// The write lock at once where the file can be written; a file the program
// may only read is read under the read lock.
void BeginSnapshot(sqlite3* db, DictionaryReader::Hold hold)
{
    // BEGIN IMMEDIATE would fail on a read-only file. A plain BEGIN takes no lock yet; the
    // snapshot starts with the first read, which readLayouts makes at once in the constructor.
    const bool writeLock = hold == DictionaryReader::Hold::WriteLock && sqlite3_db_readonly(db, "main") == 0;
    ExecSql(db, writeLock ? "BEGIN IMMEDIATE" : "BEGIN");
}

std::vector<std::string> TableNames(sqlite3* db)
{
    Statement tables(db, kTables);
    std::vector<std::string> names;
    while (tables.step()) {
        std::string name = tables.columnText(0);
        // The users belong to the dictionary's logins, not to the data, and are not handed on as a
        // table.
        if (!EqualsIgnoringCase(name, DictionaryUsersTable)) names.push_back(std::move(name));
    }
    return names;
}

// The columns, and the primary key from their positions in it.
void ReadColumns(sqlite3* db, TableLayout& table)
{
    Statement columns(db, kColumns);
    columns.bind(1, std::string_view(table.name));
    std::vector<std::pair<std::int64_t, std::string>> keyColumns;
    while (columns.step()) {
        LaidOutColumn column;
        column.name = columns.columnText(0);
        // The declared type alone would mislead after a column switch, which changes only the
        // triggers.
        column.type = EffectiveColumnType(db, "main", table.name, column.name, columns.columnText(1));
        column.notNull = columns.column(2) == DbValue{std::int64_t{1}};
        column.defaultValue = columns.columnText(3);
        const DbValue position = columns.column(4);
        // Position 0 means outside the key; the others count from 1 in key order. For columns a, b
        // with PRIMARY KEY (b, a) the pairs are (2, a) and (1, b), and sorting gives b, a.
        if (position != DbValue{std::int64_t{0}})
            keyColumns.emplace_back(std::get<std::int64_t>(position), column.name);
        table.columns.push_back(std::move(column));
    }
    std::sort(keyColumns.begin(), keyColumns.end());
    for (auto& [position, name] : keyColumns) table.primaryKey.push_back(std::move(name));
}

// The columns of an index; false when it is on an expression.
bool ReadIndexColumns(sqlite3* db, LaidOutIndex& index)
{
    Statement columns(db, kIndexColumns);
    columns.bind(1, std::string_view(index.name));
    while (columns.step()) {
        // SQLite gives -2 instead of a column number for an expression. The index is then only
        // partly filled, and ReadIndexes keeps nothing of it but the name.
        if (columns.column(0) == DbValue{std::int64_t{-2}}) return false;
        index.columns.push_back(columns.columnText(1));
        index.descending.push_back(columns.column(2) == DbValue{std::int64_t{1}});
    }
    return true;
}

// The unique keys declared with the table and the indexes made on it; the
// primary key's index is the key itself. An index on an expression or on a
// part of the table is named in `leftBehind`.
void ReadIndexes(sqlite3* db, TableLayout& table, std::vector<std::string>& leftBehind)
{
    Statement indexes(db, kIndexes);
    indexes.bind(1, std::string_view(table.name));
    while (indexes.step()) {
        const std::string origin = indexes.columnText(2);
        if (origin == "pk") continue;
        LaidOutIndex index{indexes.columnText(0), indexes.column(1) == DbValue{std::int64_t{1}}, {}, {}};
        const bool partial = indexes.column(3) == DbValue{std::int64_t{1}};
        if (!ReadIndexColumns(db, index) || partial) {
            leftBehind.push_back("the index " + index.name + " on " + table.name +
                                 ", which is on an expression or on a part of the table");
        } else if (origin == "u") {
            // Only the columns are kept: the index behind a declared unique key has a name SQLite
            // made up.
            table.uniqueKeys.push_back(std::move(index.columns));
        } else {
            table.indexes.push_back(std::move(index));
        }
    }
}

std::vector<std::string> OtherObjects(sqlite3* db)
{
    Statement objects(db, kOtherObjects);
    std::vector<std::string> found;
    while (objects.step()) {
        const std::string type = objects.columnText(0);
        // A trigger is named with its table; a view stands on its own.
        found.push_back("the " + type + " " + objects.columnText(1) +
                        (type == "trigger" ? " on " + objects.columnText(2) : std::string()));
    }
    return found;
}

}  // namespace

DictionaryReader::DictionaryReader(const std::string& path, const DbLogin& login, Hold hold)
    : FFile(ResolveExistingPath(path)), FDb(OpenDictionaryLink(path, login))
{
    FRepairLock = std::make_unique<RepairLockFile>(Utf8FromPath(FFile), false);
    BeginSnapshot(FDb.get(), hold);
    // Must follow BeginSnapshot, or tables and rows could come from different states.
    readLayouts();
}

DictionaryReader::~DictionaryReader() { close(); }

void DictionaryReader::readLayouts()
{
    for (const std::string& name : TableNames(FDb.get())) {
        TableLayout table;
        table.name = name;
        ReadColumns(FDb.get(), table);
        ReadIndexes(FDb.get(), table, FLeftBehind);
        FTables.push_back(std::move(table));
    }
    for (std::string& object : OtherObjects(FDb.get())) FLeftBehind.push_back(std::move(object));
}

std::int64_t DictionaryReader::rowCount(const TableLayout& table)
{
    Statement count(FDb.get(), "SELECT count(*) FROM main." + QuoteName(table.name));
    count.step();
    return std::get<std::int64_t>(count.column(0));
}

void DictionaryReader::readRows(const TableLayout& table, const std::function<void(const std::vector<DbValue>&)>& row)
{
    Statement rows(FDb.get(), "SELECT " + QuotedColumnList(table) + " FROM main." + QuoteName(table.name));
    // One buffer serves all rows: the callback must copy what it wants to keep beyond its call.
    std::vector<DbValue> values(table.columns.size());
    while (rows.step()) {
        for (std::size_t column = 0; column < values.size(); ++column)
            values[column] = rows.column(static_cast<int>(column));
        row(values);
    }
}

void DictionaryReader::close()
{
    // Lets the destructor follow an explicit close(). After it FDb is empty, and neither rowCount
    // nor readRows may be called.
    if (!FDb) return;
    sqlite3_exec(FDb.get(), "ROLLBACK", nullptr, nullptr, nullptr);  // it only read
    FDb.reset();
}

std::vector<std::string> DictionaryReader::CompanionSuffixes(const fs::path& file)
{
    std::vector<std::string> found;
    for (const char* suffix : kCompanionSuffixes) {
        std::error_code error;
        // With an error code given, a file that cannot be examined counts as absent instead of
        // throwing. For practice.db the names tried are practice.db-journal, practice.db-wal and
        // practice.db-shm.
        if (fs::exists(PathFromUtf8(Utf8FromPath(file) + suffix), error)) found.emplace_back(suffix);
    }
    return found;
}
