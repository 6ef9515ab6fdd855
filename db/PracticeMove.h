// Moves a practice from its data dictionary file onto an empty database on a
// PostgreSQL server, all or nothing. It reads one engine and writes the
// other, so it lives above both.
//
//   1. The file is read inside one transaction that holds its write lock (no
//      other program changes it meanwhile), under the practice's repair lock
//      (no Tolvane run repairs it meanwhile): DictionaryReader.h.
//   2. The database must hold nothing. In one transaction on the server
//      (ServerLoad.h), every table of the file is made there as the server
//      engine makes its tables, its rows are copied in bulk, its indexes
//      built and its Autoinc numbering set past its largest number.
//   3. Each table is read back from the server and checked: as many rows,
//      and the same rows (RowDigest.h of the lines of CopyText.h, the same
//      text on both sides).
//   4. A server dictionary naming the database is written beside the file,
//      under the name the file is to keep (MWDDF-moved-to-server-
//      YYYYMMDD-HHMMSS.ADD, a data dictionary still), and made durable;
//      then the server commits.
//   5. The server dictionary and the file swap names in one step: the
//      dictionary path now names the server, and the file is kept beside it
//      (with the journal files that belong to it).
//
// Whatever fails before the commit leaves the file where it was and the
// database as it was found: the server rolls the transaction back, also when
// the link breaks or the program dies, and the new dictionary is removed.
// Should the names fail to swap after the commit, the tables are dropped
// again. A dry run does steps 1 and 2 but for the copy (it makes the tables
// in a transaction it rolls back, so that the server says what it would
// refuse, and checks every value of the file against its column there), and
// changes nothing.
#pragma once

#include "db/DbEngine.h"
#include "db/postgres/ServerDictionary.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PracticeMove {
    std::string dictionaryPath;  // the practice's data dictionary file, MWDDF.ADD
    DbLogin login;               // the practice's user and dictionary password: the file's login and the server's
    ServerDictionary server;     // the server and the database to move it to
    bool dryRun = false;
};

// How far the move has come, reported as it goes (every few thousand rows).
struct MoveProgress {
    enum class Stage {
        Checking,  // a dry run reads the table's rows and checks their values
        Copying,   // the table's rows go to the server
        Indexing,  // the server builds the table's indexes
        Comparing  // the table is read back from the server
    };
    Stage stage;
    std::string table;
    std::int64_t done = 0;   // rows
    std::int64_t total = 0;  // rows of the table
};

struct MovedTable {
    std::string name;  // as the file names it
    std::int64_t rows = 0;
};

struct MoveOutcome {
    std::vector<MovedTable> tables;
    std::string serverPlace;  // "database main_street on db.clinic.example port 5432"
    std::string keptFile;     // the name the file keeps beside the dictionary (in a dry run, would keep)
};

// Throws an error whose text says what failed and that nothing was moved
// (or, where the server could not be asked whether it kept the copy, that it
// may have).
MoveOutcome MovePracticeToServer(const PracticeMove& move, const std::function<void(const MoveProgress&)>& progress);
