// `fix` and `check` run on a practice only where its tables are. A folder
// given to --dictionary is a practice only when it holds the practice's
// tables as free tables, and a server dictionary leads to a practice only
// when its database holds them: a folder or a database that holds none of
// them is refused before the run, with a message that says so and names it,
// rather than with the first search's missing table.
#pragma once

class TDbConnection;

// Throws std::runtime_error when the connection's connect path is a folder
// that holds none of the tables the repair passes write into, or a server
// dictionary whose database holds none of them.
void RequirePracticeTables(TDbConnection& datapath);
