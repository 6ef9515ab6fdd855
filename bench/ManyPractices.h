// Many practices on one server: `tolvane-cli fix --every-practice` over a
// practice list of twenty copies of a practice, each a database of its own,
// against the same program on a list of one, and the most connections the
// server held meanwhile.
#pragma once

#include "bench/ServerPractices.h"

#include <filesystem>
#include <ostream>

struct ManyPracticesFigures {
    int practices = 0;
    double oneSeconds = 0;    // the program on a list of one practice
    double allSeconds = 0;    // on the list of all of them
    int peakConnections = 0;  // client connections to the server at most, during either
};

ManyPracticesFigures MeasureManyPractices(ServerPractices& practices, const std::filesystem::path& practice, int count);

void PrintManyPractices(std::ostream& out, const ManyPracticesFigures& figures, const std::string& label);
