// The statements of the claims pass.
// Line by line, exactly as they are sent: each line goes to the engine
// followed by CR LF.
#pragma once

#include "repair/ParentKey.h"
#include "repair/PlaceholderTables.h"

#include <string>
#include <vector>

inline const std::vector<std::string> kAlterClaimNumber1 = {
    "Alter Table MWCLA",
    "Alter Column [Claim Number] [Claim Number] integer",
};

inline const std::vector<std::string> kAlterClaimNumber2 = {
    "Alter Table MWCLA",
    "Alter Column [Claim Number] [Claim Number] Autoinc",
};

// The key the claims search reads, and the check that runs before the pass.
inline const ParentKey kClaimNumberKey = {kClaimTable.table, kClaimTable.key, "MWTRN"};
inline const std::vector<std::string> kNullClaimNumber = NullKeyCount(kClaimNumberKey);

inline const std::vector<std::string> kOrphanClaim = {
    "Select Distinct",
    " \"Chart Number\",",
    " \"Case Number\",",
    " \"Claim Number\"",
    "From MWTRN",
    "Where",
    " \"Claim Number\" > 0",
    " and",
    " \"Claim Number\" not in",
    "(Select \"Claim Number\" From MWCLA)",
    "Order By",
    " \"Claim Number\"",
};

// The column of the search's rows that holds the key of the missing claim.
inline constexpr char kOrphanClaimKey[] = "Claim Number";

inline const std::vector<std::string> kCase = {
    "Select * from mwcas",
    "where",
    " [case number] = :cas",
};

inline const std::vector<std::string> kAddClaim = {
    "Insert Into MWCLA",
    " (\"Chart Number\", \"Claim Number\", \"Case Number\", \"Claim Status 1\", \"Claim Status 2\", "
    "\"Claim Status 3\", \"Date Created\", \"Insurance Carrier 1\", \"Insurance Carrier 2\", "
    "\"Insurance Carrier 3\")",
    "Values",
    " (:chart, :clm, :cas, '0', '0', '0', :cdat, :ins1, :ins2, :ins3)",
};
