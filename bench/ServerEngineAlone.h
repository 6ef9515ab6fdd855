// The set-based repairs straight on the PostgreSQL server, through libpq
// alone (EngineAlone.h).
#pragma once

#include "bench/RepairWays.h"

#include <string>

LineCounts RunServerEngineAlone(const std::string& dictionaryPath);
