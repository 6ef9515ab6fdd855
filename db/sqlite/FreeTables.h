// A directory of free tables: each table is an engine file of its own named
// after the table with the suffix ".sqlite" (MWDBLIST lives in
// MWDBLIST.sqlite). A session on the directory has an empty in-memory main
// database and attaches the table files under the table's name as they are
// named by statements, so `Select * From MWDBLIST` finds the table wherever
// the directory keeps it. The engine can hold only a few files attached at
// once; tables no longer named are detached to make room.
#pragma once

#include "db/SqlLexer.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class FreeTableDirectory {
public:
    static constexpr const char* FileSuffix = ".sqlite";

    explicit FreeTableDirectory(std::filesystem::path directory);

    // Attaches the table files whose tables the statement names.
    void attachNamedTables(sqlite3* db, const std::vector<SqlToken>& tokens);
    // Reads the directory again (after another program added a table).
    void rescan();

    const std::filesystem::path& directory() const { return FDirectory; }
    // The file of every table the directory held when last read.
    std::vector<std::filesystem::path> tableFiles() const;

    // The schema under which a table is attached (attaching it first); empty
    // when the directory has no such table.
    std::string schemaOf(sqlite3* db, const std::string& table);

    // Makes the empty file for a new table and attaches it. Returns the
    // schema name; `created` tells whether the file is new.
    std::string createTableFile(sqlite3* db, const std::string& table, bool& created);
    // Detaches and deletes a table file made by createTableFile.
    void removeTableFile(sqlite3* db, const std::string& schema);

private:
    struct TableFile {
        std::string schema;  // the file's stem, the name it is attached under
        std::filesystem::path file;
    };
    void attach(sqlite3* db, const TableFile& table, const std::vector<std::string>& keep);
    void makeRoom(sqlite3* db, const std::vector<std::string>& keep);
    bool isAttached(const std::string& key) const;

    std::filesystem::path FDirectory;
    std::map<std::string, TableFile> FFiles;  // by lower-case table name
    std::vector<std::string> FAttached;       // lower-case table names, oldest first
};
