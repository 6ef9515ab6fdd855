// The page cache of a link to a data dictionary: the pages of the file the
// engine keeps in memory, at SQLite's usual size (kPageCacheKiB), and how
// much of it a transaction used, for the benchmark's report of memory.
#pragma once

#include <sqlite3.h>

class PageCache {
public:
    explicit PageCache(sqlite3* db);  // sets the size

    void TransactionEnded();

private:
    sqlite3* FDb;
};
