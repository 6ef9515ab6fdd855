// Finds a practice in the practice list of a root data directory, the way the
// practice chooser lists them, and its data dictionary on disk.
#pragma once

#include <string>
#include <vector>

// The data path the list holds for the practice named `datasetName`; an
// error when none or more than one is listed, or its data path is empty.
std::string DataPathOfPractice(const std::string& rootDataPath, const std::string& datasetName);

// The data dictionary of a practice with `dataPath`, found as the chooser's
// dictionary path (upper-cased, a backslash and MWDDF.ADD added) is found,
// named as it stands on disk: the path every message and report shows.
// Where none is found, the error names the data path as the list holds it,
// or, in its folder, the dictionary's path there.
std::string DictionaryFileOf(const std::string& dataPath);

// A practice as the list names it: its dataset name and data path.
struct ListedPractice {
    std::string name;
    std::string dataPath;
};

// Every practice of the list, in the chooser's order; a name listed twice
// comes twice, each with its own data path.
std::vector<ListedPractice> ListedPractices(const std::string& rootDataPath);
