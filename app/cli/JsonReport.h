// --json: the record of a run as one JSON document on standard output, in
// place of the count lines. Its shape (docs/command-line.md):
//
//   { "practice": "Main Street" or null,
//     "dictionary": "/…/MWDDF.ADD" or null (none was found),
//     "engine": "local" or "server", "location": "/…/" or "database … on …",
//     "mode": "fix", "dry-run" or "check",
//     "steps": [ { "step": "cases", "ticked": true, "count": 2,
//                  "committed": true,
//                  "placeholders": [ { "table": "MWCAS", "keys": ["7", "A1"] } ] },
//                … ],
//     "serverWaits": [ { "seconds": 7, "answered": true } ],
//     "found": 2, "seconds": 0.25, "error": null or "its text",
//     "damage": null or { "part": "index", "table": "MWTRN",
//                         "index": "MWTRN_ProcedureCode", "column": null,
//                         "findings": ["Page 116: …"] },
//     "structureCheck": null or { "thorough": false, "seconds": 0.4 } }
//
// "placeholders" only with --list; "backup" only with fix --backup: the
// path of the verified copy, or null when the run ended before it was made.
// "serverWaits": each time the server kept the run waiting 5 s or more, the
// longest it was silent, and whether it answered (false: the run ended
// waiting); empty on the local server. With --every-practice, one document
// { "practices": [ … one object as above per practice … ], "failed": 0,
//   "withOrphans": 1, "damaged": 0, "error": null or the text of the error
//   that kept the practice list from being read (then "practices" is empty) }.
#pragma once

#include "repair/RunRecord.h"

#include <ostream>
#include <string>
#include <vector>

// The mode's word in the document: "fix", "dry-run" or "check".
void PrintRunJson(const RunRecord& record, const std::string& modeWord, std::ostream& out);
// `listError` is empty, or why the practice list could not be read.
void PrintEveryPracticeJson(const std::vector<RunRecord>& records, const std::string& modeWord,
                            const std::string& listError, std::ostream& out);
