// The structure check of a data dictionary file (db/StructureCheck.h): the
// engine's own check (PRAGMA quick_check, or integrity_check for a thorough
// one) on a read-only link of its own, run on a thread of its own, and each
// of its findings put down to the table, index or other part of the file
// whose page it names.
#pragma once

#include "db/StructureCheck.h"

#include <filesystem>
#include <memory>
#include <vector>

// Starts the check of `file` on a thread of its own; a small file (up to 4
// MiB, a few milliseconds' check) is checked before this returns. Its answer
// throws DbError when the file cannot be read for another reason than damage
// (an I/O error, a lock held too long). A check left unanswered is
// interrupted when it goes.
std::unique_ptr<DbStructureCheck> StartFileStructureCheck(const std::filesystem::path& file, DbCheckDepth depth);
