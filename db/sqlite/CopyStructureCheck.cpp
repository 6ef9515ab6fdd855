/*
 * Asks SQLite for at most one finding and takes every answer but "ok", a missing one included, as
 * damage.
 */
#include "db/sqlite/CopyStructureCheck.h"

#include "db/DbError.h"
#include "db/sqlite/SqliteHandle.h"

void CheckStructureOfCopy(sqlite3* db, const std::string& path)
{
    Statement check(db, "PRAGMA quick_check(1)");
    const std::string finding = check.step() ? check.columnText(0) : "no answer from the structure check";
    if (finding != "ok") throw DbError("The copy " + path + " is damaged: " + finding);
}
