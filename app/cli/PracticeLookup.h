// Finds a practice in the practice list of a root data directory, the way the
// practice chooser lists them, and builds its dictionary path.
#pragma once

#include <string>

std::string DictionaryPathOfPractice(const std::string& rootDataPath, const std::string& datasetName);
