// The practice-management system as the program finds it: per-user settings
// naming a root data directory, the practice list in it, and practice
// folders, all in one temporary folder.
#pragma once

#include "tests/support/TempDir.h"

#include <string>
#include <vector>

class PracticeRoot {
public:
    // Settings without a "Root Data Path" value.
    PracticeRoot();
    ~PracticeRoot();
    PracticeRoot(const PracticeRoot&) = delete;
    PracticeRoot& operator=(const PracticeRoot&) = delete;

    // The root data directory, named in the settings.
    std::string RootPath() const;
    // Names `path` as the root data directory in the settings.
    void NameRoot(const std::string& path);

    // Creates the root data directory with the practice list, each practice
    // a dataset name and a data path, and names it in the settings.
    void CreateList(const std::vector<std::pair<std::string, std::string>>& practices);
    // Creates the root data directory with a practice list of the given
    // table definition, without rows.
    void CreateListTable(const std::string& createTable);
    // Creates the root data directory without a practice list.
    void CreateEmptyRoot();

    // A practice folder with an empty data dictionary of the practice tables.
    std::string CreatePracticeFolder(const std::string& name);
    // A practice folder without a data dictionary.
    std::string CreateEmptyFolder(const std::string& name);

private:
    TempDir FDir;
    bool FNamedInRegistry = false;  // Windows: the registry holds the name
};
