/*
 * Reduces the placeholder tables of a practice to a digest, so that what two runs left can be
 * compared without keeping the rows. A server dictionary goes to DigestServerPlaceholderTables; a
 * local file is opened read-only and read here. Each row is hashed without its stamp columns, and
 * the hashes are summed per table, which makes the result independent of the order the rows come
 * in. The text of the triggers is kept beside the sums, so a trigger left behind or changed shows
 * up as well.
 */
#include "bench/PlaceholderDigest.h"

#include "bench/ServerPlaceholderDigest.h"
#include "db/postgres/RemoteServer.h"
#include "repair/PlaceholderTables.h"

#include <sodium.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace {

// Left out of the row hash: values taken from the clock would make equal repairs differ from run
// to run.
const char* const kStampColumns[] = {"Date Created", "Date Modified"};

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

Database OpenReadOnly(const std::string& file)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Owned before the check because SQLite usually hands back a handle even when opening fails,
    // and it must still be closed.
    Database db(raw);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + file + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory"));
    return db;
}

Statement Prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* raw = nullptr;
    // On failure SQLite sets `raw` to null, so throwing here leaks nothing.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("cannot read the practice: ") + sqlite3_errmsg(db));
    return Statement(raw);
}

bool IsStamp(const char* column)
{
    for (const char* stamp : kStampColumns)
        if (sqlite3_stricmp(column, stamp) == 0) return true;
    return false;
}

// Each value as its storage class followed by its bytes, so that the text
// '5' and the integer 5 differ.
void AddValue(crypto_generichash_state& state, sqlite3_stmt* row, int column)
{
    // For a NULL this byte and a size of 0 are all that is hashed, which keeps it apart from an
    // empty text.
    const unsigned char type = static_cast<unsigned char>(sqlite3_column_type(row, column));
    crypto_generichash_update(&state, &type, 1);
    const void* bytes = nullptr;
    std::uint64_t size = 0;
    std::int64_t integer = 0;
    double real = 0;
    switch (type) {
    case SQLITE_INTEGER:
        integer = sqlite3_column_int64(row, column);
        bytes = &integer;
        size = sizeof integer;
        break;
    case SQLITE_FLOAT:
        real = sqlite3_column_double(row, column);
        bytes = &real;
        size = sizeof real;
        break;
    case SQLITE_NULL: break;
    default:
        // The blob is fetched before its size, the order SQLite asks for, since fetching may
        // convert the value and change its length.
        bytes = sqlite3_column_blob(row, column);
        size = static_cast<std::uint64_t>(sqlite3_column_bytes(row, column));
    }
    // The size goes in before the bytes so that neighbouring values cannot run together: "ab", "c"
    // and "a", "bc" hash differently.
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&size), sizeof size);
    if (size > 0) crypto_generichash_update(&state, static_cast<const unsigned char*>(bytes), size);
}

TableDigest DigestTable(sqlite3* db, const char* table)
{
    TableDigest digest{table};
    Statement rows = Prepare(db, std::string("SELECT * FROM ") + table);
    const int columns = sqlite3_column_count(rows.get());
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        crypto_generichash_state state;
        // The 16 bytes asked for here must equal the size of `hash` below, two 64-bit words.
        crypto_generichash_init(&state, nullptr, 0, 16);
        for (int column = 0; column < columns; ++column) {
            if (!IsStamp(sqlite3_column_name(rows.get(), column))) AddValue(state, rows.get(), column);
        }
        std::array<std::uint64_t, 2> hash;
        crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()), sizeof hash);
        // Unsigned sums wrap around harmlessly. Unlike with XOR, two equal rows do not cancel out.
        digest.sum[0] += hash[0];
        digest.sum[1] += hash[1];
        ++digest.rows;
    }
    // Without this check a read broken off halfway would pass as a shorter table.
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("cannot read ") + table + ": " + sqlite3_errmsg(db));
    return digest;
}

std::string Triggers(sqlite3* db)
{
    std::string text;
    // Sorted by name, so the order of creation does not matter; triggers of the whole database are
    // listed, not just those on placeholder tables.
    Statement rows = Prepare(db, "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        text += reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
        text += '\t';
        text += reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 1));
        text += '\n';
    }
    return text;
}

}  // namespace

std::string PlaceholderDigest::Describe() const
{
    std::string text;
    for (const TableDigest& table : tables) {
        char line[128];
        std::snprintf(line, sizeof line, "  %-6s %10lld rows  %016llx%016llx\n", table.table.c_str(), table.rows,
                      static_cast<unsigned long long>(table.sum[0]), static_cast<unsigned long long>(table.sum[1]));
        text += line;
    }
    return text + "  triggers:\n" + triggers;
}

PlaceholderDigest DigestPlaceholderTables(const std::string& dictionaryFile)
{
    if (NamesServerDictionary(dictionaryFile)) return DigestServerPlaceholderTables(dictionaryFile);
    // Must precede the hashing; a repeated call returns 1, so only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
    Database db = OpenReadOnly(dictionaryFile);
    PlaceholderDigest digest;
    for (const PlaceholderTable& placeholders : kPlaceholderTables)
        digest.tables.push_back(DigestTable(db.get(), placeholders.table));
    digest.triggers = Triggers(db.get());
    return digest;
}
