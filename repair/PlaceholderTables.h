// The tables the repair passes insert their placeholders into, one per pass
// in the order the passes run, each with the column that holds a
// placeholder's key there (the first of the key values a placeholder is
// reported with). No pass changes or deletes a row of these or any other table.
#pragma once

struct PlaceholderTable {
    const char* table;
    const char* key;
};

// Each pass's table, named where the pass reads its parent key and reports
// its placeholders.
inline constexpr PlaceholderTable kCaseTable = {"MWCAS", "Case Number"};
inline constexpr PlaceholderTable kChartTable = {"MWPAT", "Chart Number"};
inline constexpr PlaceholderTable kProcedureTable = {"MWPRO", "Code 1"};
inline constexpr PlaceholderTable kClaimTable = {"MWCLA", "Claim Number"};
inline constexpr PlaceholderTable kCarrierTable = {"MWINS", "Code"};
inline constexpr PlaceholderTable kProviderTable = {"MWPHY", "Code"};

inline constexpr PlaceholderTable kPlaceholderTables[] = {
    kCaseTable, kChartTable, kProcedureTable, kClaimTable, kCarrierTable, kProviderTable,
};
