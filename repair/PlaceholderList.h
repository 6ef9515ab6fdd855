// What is left to re-key after a repair: every placeholder still in the
// practice (PlaceholderStatements.h tells how each kind is recognised), per
// table in the order of the passes and by key within a table, with the date
// its step inserted it where its row holds one and how many transactions,
// cases and claims name it.
#pragma once

#include "repair/RepairFrontEnd.h"

#include <optional>
#include <string>
#include <vector>

class TDbConnection;

struct RemainingPlaceholder {
    Placeholder placeholder;  // its table and key values, as fix --list reports it
    std::string inserted;     // the date its step inserted it; empty when its row holds none
    // The rows that name it; none where no row of that table can name one.
    std::optional<long long> transactions;
    std::optional<long long> cases;
    std::optional<long long> claims;
};

// Reads them through the connection's queries; throws DbError.
std::vector<RemainingPlaceholder> ListRemainingPlaceholders(TDbConnection& datapath);
