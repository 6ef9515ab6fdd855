// Where a practice's tables are, in words for a log entry or a report: which
// engine holds them and where.
#pragma once

#include <string>

struct PracticeLocation {
    std::string engine;  // "local" or "server"
    // The data directory of a practice on the local server (its dictionary's
    // folder, as given); "database main_street on db.clinic.example port
    // 5432" for one on a database server.
    std::string place;
};

// Never fails: a dictionary that cannot be read is described by its path,
// and a practice without one (not found in its list) as "no data path".
PracticeLocation LocatePractice(const std::string& dictionaryPath);
