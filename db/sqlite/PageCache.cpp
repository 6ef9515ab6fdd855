#include "db/sqlite/PageCache.h"

#include "db/DbEngine.h"

#include <algorithm>
#include <string>

namespace {

long long PeakKiB = 0;  // of all page caches, one link at a time

}  // namespace

PageCache::PageCache(sqlite3* db) : FDb(db), FKiB(0) { Resize(kPageCacheKiB); }

void PageCache::TransactionBegan() { PagesWrittenEarly(); }

void PageCache::StatementRan()
{
    if (FKiB != kLargePageCacheKiB && PagesWrittenEarly()) Resize(kLargePageCacheKiB);
}

// The cache holds the most at the end of a transaction: within one it only grows.
void PageCache::TransactionEnded()
{
    int bytes = 0;
    int highest = 0;
    sqlite3_db_status(FDb, SQLITE_DBSTATUS_CACHE_USED, &bytes, &highest, 0);
    PeakKiB = std::max(PeakKiB, static_cast<long long>(bytes) / 1024);
    if (FKiB != kPageCacheKiB) Resize(kPageCacheKiB);
}

// Only ever makes the engine faster or slower, so a size the engine does
// not take changes nothing else.
void PageCache::Resize(int kib)
{
    const std::string pragma = "PRAGMA main.cache_size = -" + std::to_string(kib);
    sqlite3_exec(FDb, pragma.c_str(), nullptr, nullptr, nullptr);
    FKiB = kib;
}

bool PageCache::PagesWrittenEarly()
{
    int pages = 0;
    int highest = 0;
    sqlite3_db_status(FDb, SQLITE_DBSTATUS_CACHE_SPILL, &pages, &highest, 1);
    return pages > 0;
}

long long PageCachePeakKiB() { return PeakKiB; }
