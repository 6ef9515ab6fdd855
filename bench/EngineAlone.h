// The set-based repairs (SetBasedRepair.h) run straight on the engine,
// without Tolvane's database layer: no query objects, no typed-column checks,
// no statement cache, no parameter matching by name. What the practice needs
// of the layer stays as it is: the column switches use the engine's own
// means (the local server's triggers, the server's sequences), and the local
// link has the run's page cache.
//
//   local server   SQLite through its C API;
//   server         PostgreSQL through libpq, with the session settings every
//                  Tolvane session has, the statements in the server's
//                  dialect (translated before the clock starts).
#pragma once

#include "bench/RepairWays.h"

#include <string>

// Repairs the practice whose data dictionary is at `dictionaryPath`; returns
// the rows each counted pass inserted.
LineCounts RunEngineAlone(const std::string& dictionaryPath);
