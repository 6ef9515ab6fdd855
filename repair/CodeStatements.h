// The statements of the procedure-code, insurance and provider passes.
// Line by line, exactly as they are sent: each line goes to the engine
// followed by CR LF.
#pragma once

#include "repair/ParentKey.h"
#include "repair/PlaceholderTables.h"

#include <string>
#include <vector>

// The key the procedure-code search reads, and the check that runs before the pass.
inline const ParentKey kProcCodeKey = {kProcedureTable.table, kProcedureTable.key, "MWTRN"};
inline const std::vector<std::string> kNullProcCode = NullKeyCount(kProcCodeKey);

inline const std::vector<std::string> kOrphanProc = {
    "Select Distinct", " \"Procedure Code\",",       " \"Transaction Type\"",          "From MWTRN",
    "Where",           " \"Procedure Code\" not in", "(Select \"Code 1\" From MWPRO)",
};

// The column of the search's rows that holds the missing code.
inline constexpr char kOrphanProcKey[] = "Procedure Code";

inline const std::vector<std::string> kAddProc = {
    "Insert Into MWPRO",
    " (\"Code 1\", \"Code 2\", \"Code 3\", \"Inactive\", Description, \"Type\", \"Approved\", "
    "\"Patient Only Responsible\", \"Taxable\", \"Purchased Service\")",
    "Values",
    " (:cod, :cod, :cod, True, 'Lost Procedure', :typ, False, False, False, False)",
};

// The key the three carrier searches read, and the check that runs before
// each of them that runs.
inline const ParentKey kInsCodeKey = {kCarrierTable.table, kCarrierTable.key, "MWCAS"};
inline const std::vector<std::string> kNullInsCode = NullKeyCount(kInsCodeKey);

// The three carrier searches differ only in the carrier column they read.
inline std::vector<std::string> OrphanInsurance(const std::string& column)
{
    return {
        "Select Distinct",
        " \"" + column + "\" Code",
        "From MWCAS",
        "Where",
        " \"" + column + "\" <> ''",
        " and",
        " \"" + column + "\" is not null",
        " and ",
        " \"" + column + "\" not in",
        "(Select \"Code\" From MWINS)",
    };
}

inline const std::vector<std::string> kOrphanIns1 = OrphanInsurance("Insurance Carrier #1");
inline const std::vector<std::string> kOrphanIns2 = OrphanInsurance("Insurance Carrier #2");
inline const std::vector<std::string> kOrphanIns3 = OrphanInsurance("Insurance Carrier #3");

// The column of each carrier search's rows that holds the missing code.
inline constexpr char kOrphanInsKey[] = "Code";

inline const std::vector<std::string> kAddIns = {
    "Insert Into MWINS",
    " (\"Code\", \"Name\", \"Type\", \"Procedure Code Set\", \"Diagnosis Code Set\", InActive, "
    "Complimentary_Crossover, SendOrderingProvider, SendPracticeTaxonomy, \"Delay Secondary Billing\", "
    "\"Default Billing Method\", \"Default Billing Method 2\", \"Default Billing Method 3\", "
    "\"EMC Max Transactions\")",
    "Values",
    " (:cod, 'Orphaned Insurance', 'Other', '1', '2', True, False, False, False, False, 'Paper', "
    "'Paper', 'Paper', 0)",
};

// The key the provider search reads, and the check that runs before the pass.
inline const ParentKey kProvCodeKey = {kProviderTable.table, kProviderTable.key, "MWTRN"};
inline const std::vector<std::string> kNullProvCode = NullKeyCount(kProvCodeKey);

inline const std::vector<std::string> kOrphanProv = {
    "Select Distinct", " \"Attending Provider\"",        "From MWTRN",
    "Where",           " \"Attending Provider\" not in", "(Select \"Code\" From MWPHY)",
};

// The column of the search's rows that holds the missing code.
inline constexpr char kOrphanProvKey[] = "Attending Provider";

inline const std::vector<std::string> kAddProv = {
    "Insert Into MWPHY",
    " (\"Code\", \"Inactive\", \"Last Name\", \"First Name\", [Date Modified])",
    " Values",
    " (:cod, False, 'Lost', 'Provider', :dat)",
};
