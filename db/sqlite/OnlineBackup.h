// A copy of a practice on the local server, made before a repair changes it
// (DbSession::BackUpInto), through the engine's online backup: each database
// file is read page by page inside one read transaction of a link of its
// own, so the copy is the file as it stood at one moment even while the
// practice-management system goes on using it; the file itself is only read.
//
// The copy is a folder of its own in the folder given, named after the
// practice's folder and the local time ("PRACTICE1-2024-05-01-143005", with
// "-2", "-3"... when that name is taken), holding the practice's database
// files under their own names: its data dictionary (MWDDF.ADD), or for a
// practice kept as free tables every table file of its folder, each with
// the permissions of the file it copies. Before
// anything is written, the free space of the folder given must hold the
// files; afterwards each copied file must pass the structure check
// (CopyStructureCheck.h) and hold as many rows in each counted table as the
// practice did at the moment of its copy. A copy that fails in any way is
// removed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What of a practice is copied.
struct LocalPracticeFiles {
    std::filesystem::path folder;              // the practice's folder, whose name the copy carries
    std::vector<std::filesystem::path> files;  // its database files: the dictionary, or each free table
    bool isDictionary = true;                  // one data dictionary, rather than a folder of free tables
};

// Makes the verified copy in `folder` and returns its path as a connect path
// names it: the copied dictionary, or the copy's folder of free tables.
// Throws DbError.
std::string BackUpLocalPractice(const LocalPracticeFiles& practice, const std::string& folder,
                                const std::vector<std::string>& countedTables);
