// The statement that lists the practices of a root data directory, sorted by
// their dataset names, for the chooser and the command-line tool alike.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::string> kPracticeListStatement = {
    "Select *",
    "From MWDBLIST",
    "Order By MWDBLIST.\"Dataset Name\"",
};
