// A table as one engine holds it, in the dialect's words, for making the same
// table on the other engine: its columns with their types as the engine
// names them ("Autoinc", "char(8)", "logical"...), NOT NULL and defaults,
// the keys declared with it and the indexes made on it.
#pragma once

#include <string>
#include <vector>

struct LaidOutColumn {
    std::string name;  // as created
    std::string type;  // as the engine names it: "Autoinc", "integer", "char(8)", "numeric(10,2)"
    bool notNull = false;
    std::string defaultValue;  // the default as the table's statement writes it; empty when there is none
};

struct LaidOutIndex {
    std::string name;  // as created
    bool unique = false;
    std::vector<std::string> columns;
    std::vector<bool> descending;  // per column
};

struct TableLayout {
    std::string name;  // as created
    std::vector<LaidOutColumn> columns;
    std::vector<std::string> primaryKey;               // its columns; empty when there is none
    std::vector<std::vector<std::string>> uniqueKeys;  // declared with the table (UNIQUE (...))
    std::vector<LaidOutIndex> indexes;                 // made by Create Index
};
