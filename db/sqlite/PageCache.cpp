#include "db/sqlite/PageCache.h"

#include "db/DbEngine.h"

#include <algorithm>
#include <string>

namespace {

long long PeakKiB = 0;  // of all page caches, one link at a time

}  // namespace

PageCache::PageCache(sqlite3* db) : FDb(db)
{
    const std::string pragma = "PRAGMA main.cache_size = -" + std::to_string(kPageCacheKiB);
    sqlite3_exec(FDb, pragma.c_str(), nullptr, nullptr, nullptr);
}

// The cache holds the most at the end of a transaction: within one it only grows.
void PageCache::TransactionEnded()
{
    int bytes = 0;
    int highest = 0;
    sqlite3_db_status(FDb, SQLITE_DBSTATUS_CACHE_USED, &bytes, &highest, 0);
    PeakKiB = std::max(PeakKiB, static_cast<long long>(bytes) / 1024);
}

long long PageCachePeakKiB() { return PeakKiB; }
