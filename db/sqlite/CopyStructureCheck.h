// The structure check a copy of a practice must pass before it counts as a
// copy (OnlineBackup.h): the engine's own check of every b-tree of the file,
// its pages, cells and free list (PRAGMA quick_check), read to its first
// finding.
#pragma once

#include <sqlite3.h>

#include <string>

// Throws a DbError naming `path` and the engine's first finding when the
// database on `db` is damaged; returns when the engine finds it sound.
void CheckStructureOfCopy(sqlite3* db, const std::string& path);
