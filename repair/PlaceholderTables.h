// The tables the repair passes insert their placeholders into, one per pass
// in the order the passes run, each with the column that holds a
// placeholder's key there (the first of the key values a placeholder is
// reported with). No pass changes or deletes a row of these or any other table.
#pragma once

struct PlaceholderTable {
    const char* table;
    const char* key;
};

inline constexpr PlaceholderTable kPlaceholderTables[] = {
    {"MWCAS", "Case Number"},  {"MWPAT", "Chart Number"}, {"MWPRO", "Code 1"},
    {"MWCLA", "Claim Number"}, {"MWINS", "Code"},         {"MWPHY", "Code"},
};
