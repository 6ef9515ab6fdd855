// A data dictionary file read whole, to move its practice onto another
// engine: the layout of each of its tables (TableLayout.h) and their rows,
// one row at a time, never the whole table at once.
//
// Everything is read inside one transaction, so what is read is the file at
// one moment. With Hold::WriteLock that transaction holds the file's write
// lock from the start: no other program can change the file while it is
// read (a program that tries waits, then fails as on a busy file). The
// practice's repair lock (RepairLockFile.h) is held as long as the reader,
// also after close(): no Tolvane run repairs the practice meanwhile. Nothing
// is ever written to the file.
#pragma once

#include "db/DbEngine.h"
#include "db/DbValue.h"
#include "db/TableLayout.h"
#include "db/sqlite/RepairLockFile.h"
#include "db/sqlite/SqliteHandle.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DictionaryReader {
public:
    enum class Hold {
        WriteLock,  // no other program writes the file while it is read
        ReadLock,   // other programs may write it; it is read as it stood when the transaction began
    };

    // Opens the dictionary at `path` (resolved as every connect path is),
    // checks the login as a connection does, takes the repair lock and
    // begins the transaction. Throws DbError (DbConnectError for a file that
    // cannot be opened as a dictionary).
    DictionaryReader(const std::string& path, const DbLogin& login, Hold hold);
    ~DictionaryReader();
    DictionaryReader(const DictionaryReader&) = delete;
    DictionaryReader& operator=(const DictionaryReader&) = delete;

    // The file as the system names it.
    const std::filesystem::path& file() const { return FFile; }

    // The practice's tables in the order they were made; not the
    // dictionary's own table of users.
    const std::vector<TableLayout>& tables() const { return FTables; }

    // What the file holds that a move of its tables would leave behind, in
    // words: "the view X", "the trigger Y on MWCAS", "the index Z on MWTRN,
    // which is on an expression or on a part of the table". Empty for a
    // practice made of tables, keys and plain indexes alone.
    const std::vector<std::string>& leftBehind() const { return FLeftBehind; }

    std::int64_t rowCount(const TableLayout& table);
    // Calls `row` with the values of each row, in the order of the table's
    // columns (TableLayout::columns).
    void readRows(const TableLayout& table, const std::function<void(const std::vector<DbValue>&)>& row);

    // Ends the transaction and closes the file; the repair lock stays until
    // the reader goes. Nothing may be read afterwards.
    void close();

    // The files the engine keeps beside a dictionary while it is in use or
    // after a program died (its journal, write-ahead log and shared memory)
    // are named after it with a suffix: those suffixes whose file exists
    // beside `file`. They belong to the file and go wherever it goes.
    static std::vector<std::string> CompanionSuffixes(const std::filesystem::path& file);

private:
    void readLayouts();

    std::filesystem::path FFile;
    std::unique_ptr<RepairLockFile> FRepairLock;
    SqlitePtr FDb;
    std::vector<TableLayout> FTables;
    std::vector<std::string> FLeftBehind;
};
