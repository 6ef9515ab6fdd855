// A complete demo root data directory, for trying Tolvane out and for the
// benchmarks: a practice list and, next to it, the practices it names, each a
// data dictionary full of plausible records and of orphans of every kind
// (see DemoPractice.h).
//
//   DIR/                    the root data directory, holding the practice list MWDBLIST
//   DIR/Aldergrove/MWDDF.ADD   "Aldergrove Family Practice": the requested number of transactions;
//                              its data path is written as the system writes paths
//   DIR/Birchwood/MWDDF.ADD    "Birchwood Pediatrics": a tenth as many; its data path is
//                              upper-cased with backslashes, the way the chooser asks for it
//
// On a database server the folders hold server dictionaries instead, each
// naming a database of its own on that server (see DemoServer); the practice
// list stays in DIR.
#pragma once

#include "db/postgres/ServerDictionary.h"
#include "demo/DemoPractice.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

inline constexpr int kDemoDefaultTransactions = 10000;
inline constexpr std::uint64_t kDemoDefaultSeed = 1;

struct DemoPracticeSummary {
    std::string datasetName;     // as the practice list names it
    std::string dataPath;        // as the practice list holds it
    std::string dictionaryPath;  // the practice's MWDDF.ADD, as a path of this system
    int transactions = 0;
};

class TDbConnection;

// Where the demo practices go on a database server: the server (its
// `database` left empty), and the start of each practice's database name,
// followed by its folder's name in lower case (tolvane_demo_aldergrove,
// tolvane_demo_birchwood). The databases must exist and be empty, owned by
// the role the practices log in as, which `logIn` sets up on a connection.
struct DemoServer {
    ServerDictionary server;
    std::string databasePrefix = "tolvane_demo_";
    std::function<void(TDbConnection&)> logIn;
};

// Creates the demo in `directory`, which must be missing or empty; the same
// transactions and seed give the same rows, on either engine. Returns the
// practices in the order of the practice list. Errors carry a message for
// the user; a demo that fails leaves nothing behind (see DemoRollback.h).
// `transactions` is at most kDemoMaxTransactions.
std::vector<DemoPracticeSummary> CreateDemoRoot(const std::filesystem::path& directory, int transactions,
                                                std::uint64_t seed, const std::optional<DemoServer>& server = {});

// Makes `root` a root data directory whose practice list names `practices`,
// with the columns the chooser shows but does not use filled in.
void WritePracticeList(const std::filesystem::path& root, const std::vector<DemoPracticeSummary>& practices);

// A path as the chooser asks the engine for it: '\' as separator, letters upper-cased.
std::string ChooserStylePath(const std::filesystem::path& path);
