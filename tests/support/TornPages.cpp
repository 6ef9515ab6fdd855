/*
 * Damages SQLite files at places that SQLite itself points out. A read-only connection looks up
 * page numbers and the page size and is closed again; only then does a plain file stream overwrite
 * the bytes, without SQLite taking part. Tearing a tree goes from its name to a page, then to a
 * byte position, then to the overwrite. The lookups need a file SQLite can still read, so a tear
 * by name or page has to come before a torn header.
 */
#include "tests/support/TornPages.h"

#include "db/TDbConnection.h"
#include "db/TDbQuery.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

const char* const kPagesOfTree = "SELECT pageno FROM dbstat WHERE name = ?1 ORDER BY pageno";
const char* const kRootOfTree = "SELECT rootpage FROM sqlite_schema WHERE name = ?1";
const char* const kPageSize = "PRAGMA page_size";

const char* const kTableNoStepReads[] = {
    "Create Table MWAPP (\"Chart Number\" char(8), \"Appointment\" char(16))",
    "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 400)"
    " Insert Into MWAPP Select printf('CH%05d', i), printf('2024-01-%02d 09:00', i % 28 + 1) From n",
    "Create Index MWAPP_ChartNumber On MWAPP (\"Chart Number\")",
};

// One column of every row of `sql` with `name` bound, as numbers.
std::vector<std::int64_t> Numbers(const std::string& file, const char* sql, const std::string& name = "")
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // A failed open can still hand back a handle, which has to be closed as well.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file);
    }
    sqlite3_stmt* statement = nullptr;
    std::vector<std::int64_t> numbers;
    // A statement that fails to prepare leaves the list empty, and PageSize turns that into an
    // exception.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        if (!name.empty()) sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW) numbers.push_back(sqlite3_column_int64(statement, 0));
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return numbers;
}

std::int64_t PageSize(const std::string& file)
{
    const std::vector<std::int64_t> size = Numbers(file, kPageSize);
    if (size.empty()) throw std::runtime_error("cannot read the page size of " + file);
    return size.front();
}

void Overwrite(const std::string& file, std::int64_t at, std::size_t length)
{
    std::mt19937 garbage(29);
    std::string bytes(length, '\0');
    for (char& byte : bytes) byte = static_cast<char>(garbage() & 0xff);
    // Asking for both in and out keeps the rest of the file; out alone would empty it.
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(at);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write into " + file);
}

}  // namespace

std::int64_t PageOfTree(const std::string& file, const std::string& tree)
{
    // The file's list of tables and indexes is rooted in its first page.
    const std::vector<std::int64_t> root =
        tree == "sqlite_schema" ? std::vector<std::int64_t>{1} : Numbers(file, kRootOfTree, tree);
    if (root.empty()) throw std::runtime_error("no table or index " + tree + " in " + file);
    // With pages 5, 9 and 12 and the root at 5 this gives 9; a tree of one page falls through to
    // its root.
    for (std::int64_t page : Numbers(file, kPagesOfTree, tree))
        if (page != root.front()) return page;
    return root.front();
}

void TearPage(const std::string& file, std::int64_t page, std::size_t offset, std::size_t length)
{
    // Pages count from 1: at 4096 bytes a page, page 3 starts at byte 8192, and offset 0 of page 1
    // is byte 100.
    const std::int64_t size = PageSize(file);
    // Page 1 begins with the file's header, which a page's tear leaves alone.
    const std::int64_t start = (page - 1) * size + (page == 1 ? 100 : 0);
    Overwrite(file, start + static_cast<std::int64_t>(offset), length);
}

void TearTree(const std::string& file, const std::string& tree) { TearPage(file, PageOfTree(file, tree)); }

void TearHeader(const std::string& file) { Overwrite(file, 0, 32); }

void CutFileShort(const std::string& file) { std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2); }

void AddTableNoStepReads(const std::string& dictionaryPath)
{
    TDbConnection practice("practice");
    practice.SetConnectPath(dictionaryPath);
    for (const char* statement : kTableNoStepReads) TDbQuery("own", practice, {statement}).ExecSQL();
    practice.Disconnect();
}
