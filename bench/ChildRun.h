// Each timed run happens in a child process of its own (this program, started
// again with --child), so that its peak memory is its own and no run warms
// anything up for the next one but the system's file cache.
#pragma once

#include "bench/RepairWays.h"

#include <string>

struct Sample {
    double seconds = 0;          // the repair alone, from opening the connection to its end
    long long startKiB = 0;      // the child's resident memory before the repair began
    long long peakKiB = 0;       // the child's peak resident memory
    long long cacheKiB = 0;      // of it, the most the engine's page cache held
    double eventSeconds = 0;     // of `seconds`, spent processing pending events
    double progressSeconds = 0;  // of `seconds`, spent following the progress
    double checkSeconds = 0;     // the structure check took, beside the run
    LineCounts counts{};
    long long roundTrips = 0;  // to the database server, none on the local server
    double loadAverage = 0;    // the machine's, over the last minute, as the run ended
};

// Parent side: runs `way` on the practice in a child process and returns what it measured.
Sample RunInChild(Way way, const std::string& dictionaryFile);

// Whether the command line asks for a child run: --child WAY DICTIONARY.
bool IsChildCommand(int argc, char** argv);

// Child side: runs the way, prints the measurements on standard output and
// returns the exit code. Needs a QCoreApplication alive.
int ChildMain(const std::string& wayName, const std::string& dictionaryFile);
