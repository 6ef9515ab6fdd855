// The set-based repairs (SetBasedRepair.h) as the PostgreSQL server runs
// them, through the same database layer. The statements are those of the
// local server but for what that server writes in a way of its own:
//   - a refused row skipped: "On Conflict Do Nothing" (no Insert Or Ignore);
//   - the rows a statement inserted: the server has no changes(), so a
//     counted statement returns its own count: With inserted As (Insert ...
//     Returning 1) Select count(*) As n From inserted;
//   - the :stamp parameter typed in the statement (:stamp::timestamp):
//     after Select Distinct the server cannot tell its type from the column
//     it is written into.
#pragma once

#include "bench/SetBasedRepair.h"

#include <string>
#include <vector>

class TDbQuery;

std::vector<std::string> ServerSetLines(const SetStatement& statement);

// Runs a query made of ServerSetLines; returns the rows it inserted when the
// statement is counted, 0 otherwise.
long long RunServerSetStatement(TDbQuery& query, const SetStatement& statement);
