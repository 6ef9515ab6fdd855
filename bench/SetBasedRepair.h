// The repairs of the run written the way a database administrator would
// write them by hand: one INSERT ... SELECT per search, the column switches
// around the case and claim inserts, each pass in one transaction. The bar
// the repair run is measured against.
#pragma once

#include "bench/RepairWays.h"

class TDbConnection;

// Runs the six passes in the run's order; returns the rows each counted
// pass inserted.
LineCounts RunSetBasedRepair(TDbConnection& connection);
