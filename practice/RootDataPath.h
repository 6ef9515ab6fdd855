// Where the practice-management system keeps its practices, and how a
// practice's data path becomes the path of its data dictionary.
#pragma once

#include <string>

// The "Root Data Path" value under Software\PracticeManager in the current
// user's settings: the registry on Windows, the per-user INI file
// $XDG_CONFIG_HOME/PracticeManager.conf (~/.config/PracticeManager.conf) on
// Linux. The value is taken exactly as stored, commas and the blanks around
// them included (in the INI file with its escapes read: "\\" is one
// backslash). A missing key or value gives the empty text; a value of another
// type than text (one the INI file marks as such, e.g. @ByteArray(...), or
// a number in the registry) raises "Invalid data type for 'Root Data Path'".
std::string GetRootDataPath();

// Appends a backslash unless the path is empty or already ends in one, then
// upper-cases the letters a to z (nothing else, no locale rules).
std::string NormalizeDataPath(const std::string& path);

// The practice's data dictionary: NormalizeDataPath(dataPath) + "MWDDF.ADD".
// An empty data path gives "MWDDF.ADD" alone, the sign that no practice was chosen.
std::string DictionaryPath(const std::string& dataPath);

// A dictionary path made by the rule above, as it is on disk, for showing to
// a person or a program: the file it leads to; where that file is not
// there, its folder as on disk followed by "MWDDF.ADD"; where neither is,
// the path as given.
std::string DictionaryPathAsOnDisk(const std::string& dictionaryPath);
