// Recognises CREATE TABLE statements, which the engine follows up: a free
// table needs its file before it can be created, and columns declared
// Autoinc get their numbering afterwards.
#pragma once

#include "db/SqlLexer.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct CreateTableName {
    std::string schema;  // as written before a dot, empty when none
    std::string table;
    std::size_t offset = 0;  // where the (possibly qualified) name starts in the statement
};

// The table a CREATE TABLE statement makes; nothing for any other statement
// and for temporary tables.
std::optional<CreateTableName> ParseCreateTable(const std::vector<SqlToken>& tokens);
