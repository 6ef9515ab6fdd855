// The statements that find the placeholders still in a practice (tolvane-cli
// placeholders), and the rows that name each. Line by line, exactly as they
// are sent: each line goes to the engine followed by CR LF.
//
// A placeholder is recognised by the values its step's insert gives it
// (CaseChartStatements.h, CodeStatements.h, ClaimStatements.h), all but the
// ones it takes from the orphan (its key, a chart, a case, a transaction's
// type, the claim's carriers): while its row holds every one of them, it
// waits for the office to key in the real record; once any of them has
// changed, the row is the office's own and is no longer listed. A claim's
// values are those of any new claim (three statuses "0"), so a claim counts
// as a placeholder only while the columns its step leaves empty are empty
// too. The statements name the placeholder's row P and a row that names it R.
#pragma once

#include "repair/PlaceholderTables.h"

#include <string>
#include <vector>

// One kind of placeholder.
struct PlaceholderKind {
    PlaceholderTable table;               // its table and key column
    std::vector<std::string> reportedAs;  // the columns of the key values it is reported with, as by fix --list
    const char* insertedColumn;           // the column holding the date its step inserted it; nullptr for none
    std::vector<std::string> values;      // the conditions on P that recognise it, each a line
};

// The rows of one table that name a placeholder of a kind, by any of
// `columns`; no table when no row of it can name one. Where a column holds
// no code when empty (the carriers of a case, which the insurance searches
// pass over when empty, and the text columns no search reads), an empty
// text names nothing, not a placeholder of an empty code.
struct NamingRows {
    const char* table = nullptr;
    std::vector<std::string> columns;
    bool emptyNamesNothing = false;
};

// The rows of the transactions (MWTRN), cases (MWCAS) and claims (MWCLA) that name a kind.
struct NamingTables {
    NamingRows transactions;
    NamingRows cases;
    NamingRows claims;
};

inline const PlaceholderKind kCasePlaceholder = {
    kCaseTable,
    {"Case Number", "Chart Number"},
    nullptr,
    {
        "P.\"Description\" = 'Lost Case'",
        "(P.\"Guarantor\" = P.\"Chart Number\" or P.\"Guarantor\" is null and P.\"Chart Number\" is null)",
        "P.\"Print Patient Statements\" = True",
        "P.\"Case Closed\" = False",
        "P.\"Cash Case\" = False",
    },
};
inline const NamingTables kCaseNaming = {{"MWTRN", {"Case Number"}}, {}, {"MWCLA", {"Case Number"}}};

inline const PlaceholderKind kChartPlaceholder = {
    kChartTable,
    {"Chart Number"},
    nullptr,
    {
        "P.\"Last Name\" = 'Chart'",
        "P.\"First Name\" = 'Lost'",
        "P.\"EntityType\" = 0",
    },
};
inline const NamingTables kChartNaming = {
    {"MWTRN", {"Chart Number"}}, {"MWCAS", {"Chart Number"}}, {"MWCLA", {"Chart Number"}, true}};

inline const PlaceholderKind kProcedurePlaceholder = {
    kProcedureTable,
    {"Code 1"},
    nullptr,
    {
        "P.\"Code 2\" = P.\"Code 1\"",
        "P.\"Code 3\" = P.\"Code 1\"",
        "P.\"Inactive\" = True",
        "P.\"Description\" = 'Lost Procedure'",
        "P.\"Approved\" = False",
        "P.\"Patient Only Responsible\" = False",
        "P.\"Taxable\" = False",
        "P.\"Purchased Service\" = False",
    },
};
inline const NamingTables kProcedureNaming = {{"MWTRN", {"Procedure Code"}}, {}, {}};

inline const PlaceholderKind kClaimPlaceholder = {
    kClaimTable,
    {"Claim Number", "Chart Number", "Case Number"},
    "Date Created",
    {
        "P.\"Claim Status 1\" = '0'",
        "P.\"Claim Status 2\" = '0'",
        "P.\"Claim Status 3\" = '0'",
        "(P.\"Billing Method 1\" is null or P.\"Billing Method 1\" = '')",
        "P.\"Batch Number 1\" is null",
    },
};
inline const NamingTables kClaimNaming = {{"MWTRN", {"Claim Number"}}, {}, {}};

inline const PlaceholderKind kCarrierPlaceholder = {
    kCarrierTable,
    {"Code"},
    nullptr,
    {
        "P.\"Name\" = 'Orphaned Insurance'",
        "P.\"Type\" = 'Other'",
        "P.\"Procedure Code Set\" = '1'",
        "P.\"Diagnosis Code Set\" = '2'",
        "P.\"InActive\" = True",
        "P.\"Complimentary_Crossover\" = False",
        "P.\"SendOrderingProvider\" = False",
        "P.\"SendPracticeTaxonomy\" = False",
        "P.\"Delay Secondary Billing\" = False",
        "P.\"Default Billing Method\" = 'Paper'",
        "P.\"Default Billing Method 2\" = 'Paper'",
        "P.\"Default Billing Method 3\" = 'Paper'",
        "P.\"EMC Max Transactions\" = 0",
    },
};
inline const NamingTables kCarrierNaming = {
    {},
    {"MWCAS", {"Insurance Carrier #1", "Insurance Carrier #2", "Insurance Carrier #3"}, true},
    {"MWCLA", {"Insurance Carrier 1", "Insurance Carrier 2", "Insurance Carrier 3"}, true},
};

inline const PlaceholderKind kProviderPlaceholder = {
    kProviderTable,
    {"Code"},
    "Date Modified",
    {
        "P.\"Inactive\" = False",
        "P.\"Last Name\" = 'Lost'",
        "P.\"First Name\" = 'Provider'",
    },
};
inline const NamingTables kProviderNaming = {
    {"MWTRN", {"Attending Provider"}}, {"MWCAS", {"Assigned Provider", "Referring Provider"}, true}, {}};

// Every kind with the tables that name it, in the order of the passes.
struct PlaceholderSearch {
    const PlaceholderKind& kind;
    const NamingTables& naming;
};
inline const PlaceholderSearch kPlaceholderSearches[] = {
    {kCasePlaceholder, kCaseNaming},   {kChartPlaceholder, kChartNaming},     {kProcedurePlaceholder, kProcedureNaming},
    {kClaimPlaceholder, kClaimNaming}, {kCarrierPlaceholder, kCarrierNaming}, {kProviderPlaceholder, kProviderNaming},
};

// The column of a placeholder row, quoted, after the row's name P.
inline std::string PlaceholderColumn(const std::string& column) { return " P.\"" + column + "\""; }

// "Where", then the kind's conditions, each on a line of its own.
inline std::vector<std::string> PlaceholderValues(const PlaceholderKind& kind)
{
    std::vector<std::string> lines = {"Where"};
    for (std::size_t i = 0; i < kind.values.size(); ++i) lines.push_back((i == 0 ? " " : " and ") + kind.values[i]);
    return lines;
}

// The placeholders of a kind: the columns it is reported with and its date
// of insertion, if any, by their own names, in the order of its key.
inline std::vector<std::string> PlaceholderRows(const PlaceholderKind& kind)
{
    std::vector<std::string> lines = {"Select"};
    std::vector<std::string> columns = kind.reportedAs;
    if (kind.insertedColumn) columns.emplace_back(kind.insertedColumn);
    for (std::size_t i = 0; i < columns.size(); ++i)
        lines.push_back(PlaceholderColumn(columns[i]) + (i + 1 < columns.size() ? "," : ""));
    lines.push_back(std::string("From ") + kind.table.table + " P");
    for (const std::string& line : PlaceholderValues(kind)) lines.push_back(line);
    lines.insert(lines.end(), {"Order By", PlaceholderColumn(kind.table.key)});
    return lines;
}

// The column of each row of PlaceholderNamingCount: the placeholder's key,
// and how many rows name it (a placeholder no row names has no row).
inline constexpr char kNamedKey[] = "Named";
inline constexpr char kNamingRows[] = "Naming";

// How many rows of `naming` name each placeholder of a kind; a row that
// names it in more than one of the columns counts once.
inline std::vector<std::string> PlaceholderNamingCount(const PlaceholderKind& kind, const NamingRows& naming)
{
    std::string names = " and (";
    for (std::size_t i = 0; i < naming.columns.size(); ++i)
        names += (i == 0 ? "R.\"" : " or R.\"") + naming.columns[i] + "\" =" + PlaceholderColumn(kind.table.key);
    if (naming.emptyNamesNothing) names += ") and (" + PlaceholderColumn(kind.table.key).substr(1) + " <> ''";
    std::vector<std::string> lines = {
        "Select",
        PlaceholderColumn(kind.table.key) + " " + kNamedKey + ",",
        std::string(" Count(*) ") + kNamingRows,
        std::string("From ") + kind.table.table + " P, " + naming.table + " R",
    };
    for (const std::string& line : PlaceholderValues(kind)) lines.push_back(line);
    lines.insert(lines.end(), {names + ")", "Group By", PlaceholderColumn(kind.table.key)});
    return lines;
}
