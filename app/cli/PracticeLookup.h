// Finds a practice in the practice list of a root data directory, the way the
// practice chooser lists them, and builds its dictionary path.
#pragma once

#include <string>
#include <vector>

std::string DictionaryPathOfPractice(const std::string& rootDataPath, const std::string& datasetName);

// A practice as the list names it: its dataset name and data path.
struct ListedPractice {
    std::string name;
    std::string dataPath;
};

// Every practice of the list, in the chooser's order; a name listed twice
// comes twice, each with its own data path.
std::vector<ListedPractice> ListedPractices(const std::string& rootDataPath);
