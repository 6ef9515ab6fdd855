// --json: the record of a run as one JSON document on standard output, in
// place of the count lines. Its shape (docs/command-line.md):
//
//   { "practice": "Main Street" or null, "dictionary": "/…/MWDDF.ADD",
//     "engine": "local" or "server", "location": "/…/" or "database … on …",
//     "mode": "fix", "dry-run" or "check",
//     "steps": [ { "step": "cases", "ticked": true, "count": 2,
//                  "committed": true,
//                  "placeholders": [ { "table": "MWCAS", "keys": ["7", "A1"] } ] },
//                … ],
//     "found": 2, "seconds": 0.25, "error": null or "its text",
//     "damage": null or { "part": "index", "table": "MWTRN",
//                         "index": "MWTRN_ProcedureCode", "column": null,
//                         "findings": ["Page 116: …"] },
//     "structureCheck": null or { "thorough": false, "seconds": 0.4 } }
//
// "placeholders" only with --list. With --every-practice, one document
// { "practices": [ … one object as above per practice … ], "failed": 0,
//   "withOrphans": 1, "damaged": 0 }.
#pragma once

#include "repair/RunRecord.h"

#include <ostream>
#include <string>
#include <vector>

// The mode's word in the document: "fix", "dry-run" or "check".
void PrintRunJson(const RunRecord& record, const std::string& modeWord, std::ostream& out);
void PrintEveryPracticeJson(const std::vector<RunRecord>& records, const std::string& modeWord, std::ostream& out);
