// `fix --dictionary` takes a practice's data dictionary (MWDDF.ADD). A folder
// given there is a practice only when it holds the practice's tables as free
// tables; a folder that holds none of them is refused before the run, with a
// message that says so, rather than with the first search's missing table.
#pragma once

class TDbConnection;

// Throws std::runtime_error when the connection's connect path is a folder
// holding none of the tables the repair passes write into.
void RequirePracticeInFolder(TDbConnection& datapath);
