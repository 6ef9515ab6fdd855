// The page cache of a link to a data dictionary: the pages of the file the
// engine keeps in memory.
//
// Reading needs no more than SQLite's usual size (kPageCacheKiB): a search
// reads each page once. A transaction that changes more pages than that
// holds them in the cache until it commits, and once they fill nine tenths
// of it the engine writes changed pages to the file early and evicts every
// page it reads as soon as it can, so a pass that looks something up for
// every row it inserts (the case of each claim) reads the same pages from
// the file again and again. The first time the engine has to write changed
// pages early, the transaction gets the large cache (kLargePageCacheKiB)
// until it ends. Memory is taken only as pages fill the cache: as much as
// the transaction changes and looks up.
#pragma once

#include <sqlite3.h>

class PageCache {
public:
    explicit PageCache(sqlite3* db);  // sets the usual size

    void TransactionBegan();
    void StatementRan();  // inside a transaction
    void TransactionEnded();

private:
    void Resize(int kib);
    bool PagesWrittenEarly();  // since the last look

    sqlite3* FDb;
    int FKiB;
};
