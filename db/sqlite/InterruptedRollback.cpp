#include "db/sqlite/InterruptedRollback.h"

#include "db/SqlLexer.h"

#include <string>

void FinishInterruptedRollback(sqlite3* db) noexcept
{
    if (sqlite3_get_autocommit(db) == 0) return;
    try {
        for (int index = 0; const char* schema = sqlite3_db_name(db, index); ++index) {
            if (std::string_view(schema) == "temp") continue;  // in memory, no journal on disk
            const std::string read = "PRAGMA " + QuoteName(schema) + ".schema_version";
            sqlite3_exec(db, read.c_str(), nullptr, nullptr, nullptr);
        }
    } catch (...) {
        // Out of memory for the statement text: the next reader rolls back.
    }
}
