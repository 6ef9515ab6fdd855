// The repairs of the run written the way a database administrator would
// write them by hand: one INSERT ... SELECT per search, the column switches
// around the case and claim inserts, each pass in one transaction. The bar
// the repair run is measured against.
#pragma once

#include "bench/RepairWays.h"

#include <string>
#include <vector>

class TDbConnection;

// What fills a statement's :stamp parameter, if it has one.
enum class Stamp { None, Today, Now };

struct SetStatement {
    std::vector<std::string> lines;
    bool counted = false;  // its inserted rows count toward the pass's line
    Stamp stamp = Stamp::None;
    // A row the table's keys refuse is skipped, so the first row of a key
    // wins, as the run drops the inserts the database rejects. Each engine
    // writes this in its own way.
    bool skipRefused = false;
};

struct SetPass {
    int line;  // index into LineCounts; -1 for the charts, which keep no count
    std::vector<SetStatement> statements;
};

// The passes in the run's order, in the dialect both engines read.
const std::vector<SetPass>& SetBasedPasses();

// The statement as the local server runs it: a refused row skipped with
// Insert Or Ignore Into.
std::vector<std::string> LocalSetLines(const SetStatement& statement);

// Runs the six passes in the run's order, on the local server or on the
// server a server dictionary names (ServerSetBasedRepair.h); returns the
// rows each counted pass inserted.
LineCounts RunSetBasedRepair(TDbConnection& connection);
