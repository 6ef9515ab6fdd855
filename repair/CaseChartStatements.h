// The statements of the cases and charts passes.
// Line by line, exactly as they are sent: each line goes to the engine
// followed by CR LF.
#pragma once

#include "repair/ParentKey.h"
#include "repair/PlaceholderTables.h"

#include <string>
#include <vector>

inline const std::vector<std::string> kAlterCaseNumber1 = {
    "Alter Table MWCAS",
    "Alter Column [Case Number] [Case Number] integer",
};

inline const std::vector<std::string> kAlterCaseNumber2 = {
    "Alter Table MWCAS",
    "Alter Column [Case Number] [Case Number] Autoinc",
};

// The key the cases search reads, and the check that runs before the pass.
inline const ParentKey kCaseNumberKey = {kCaseTable.table, kCaseTable.key, "MWTRN"};
inline const std::vector<std::string> kNullCaseNumber = NullKeyCount(kCaseNumberKey);

inline const std::vector<std::string> kOrphanCase = {
    "Select Distinct",
    " \"Chart Number\",",
    " \"Case Number\"",
    "From MWTRN",
    "Where",
    " \"Case Number\" not in",
    "(Select \"Case Number\" From MWCAS)",
};

// The column of each search's rows that holds the key of the missing parent.
inline constexpr char kOrphanCaseKey[] = "Case Number";
inline constexpr char kOrphanChartKey[] = "Chart Number";  // both charts searches

inline const std::vector<std::string> kAddCase = {
    "Insert Into MWCAS",
    " (\"Chart Number\", \"Case Number\", \"Description\", \"Guarantor\", \"Print Patient Statements\", "
    "\"Case Closed\",\"Cash Case\")",
    "Values",
    " (:chart, :cas, 'Lost Case', :chart, True, False,False)",
};

// The key both charts searches read, and the check that runs before each.
inline const ParentKey kChartNumberKey = {kChartTable.table, kChartTable.key, "MWTRN and MWCAS"};
inline const std::vector<std::string> kNullChartNumber = NullKeyCount(kChartNumberKey);

inline const std::vector<std::string> kOrphanChart = {
    "Select Distinct", " \"Chart Number\"",        "From MWTRN",
    "Where",           " \"Chart Number\" not in", "(Select \"Chart Number\" From MWPAT)",
};

inline const std::vector<std::string> kOrphanCaseChart = {
    "Select Distinct", " \"Chart Number\"",        "From MWCAS",
    "Where",           " \"Chart Number\" not in", "(Select \"Chart Number\" From MWPAT)",
};

inline const std::vector<std::string> kAddChart = {
    "Insert Into MWPAT",
    " (\"Chart Number\", \"Last Name\", \"First Name\",\"EntityType\")",
    "Values",
    " (:chart, 'Chart', 'Lost',0)",
};
