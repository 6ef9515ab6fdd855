// The shape every repair pass shares: open the search, walk its rows handling
// one row at a time, let the front end process pending events after each row,
// and close the search.
#pragma once

#include "repair/RepairRun.h"

#include <functional>

class TDbQuery;

// Handles the search's current row (fills and executes the insert). Returns
// whether the row counts as corrected.
using RowHandler = std::function<bool(TDbQuery& search)>;

// Returns the number of rows counted.
int RunPass(TDbQuery& search, RepairFrontEnd& frontEnd, const RowHandler& handleRow);
