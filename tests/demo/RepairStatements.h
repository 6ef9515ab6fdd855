// The statements the repair passes send, copied word for word, so the tests
// check the schema and the demo against what the passes really run.
#pragma once

#include <string>
#include <vector>

struct NamedStatement {
    const char* name;
    std::vector<std::string> lines;
};

// The searches: each returns a row per orphan it finds.
inline const std::vector<NamedStatement> kOrphanSearches = {
    {"qryOrphanCase",
     {"Select Distinct", " \"Chart Number\",", " \"Case Number\"", "From MWTRN", "Where", " \"Case Number\" not in",
      "(Select \"Case Number\" From MWCAS)"}},
    {"qryOrphanChart",
     {"Select Distinct", " \"Chart Number\"", "From MWTRN", "Where", " \"Chart Number\" not in",
      "(Select \"Chart Number\" From MWPAT)"}},
    {"qryOrphanCaseChart",
     {"Select Distinct", " \"Chart Number\"", "From MWCAS", "Where", " \"Chart Number\" not in",
      "(Select \"Chart Number\" From MWPAT)"}},
    {"qryOrphanProc",
     {"Select Distinct", " \"Procedure Code\",", " \"Transaction Type\"", "From MWTRN", "Where",
      " \"Procedure Code\" not in", "(Select \"Code 1\" From MWPRO)"}},
    {"qryOrphanIns1",
     {"Select Distinct", " \"Insurance Carrier #1\" Code", "From MWCAS", "Where", " \"Insurance Carrier #1\" <> ''",
      " and", " \"Insurance Carrier #1\" is not null", " and ", " \"Insurance Carrier #1\" not in",
      "(Select \"Code\" From MWINS)"}},
    {"qryOrphanIns2",
     {"Select Distinct", " \"Insurance Carrier #2\" Code", "From MWCAS", "Where", " \"Insurance Carrier #2\" <> ''",
      " and", " \"Insurance Carrier #2\" is not null", " and ", " \"Insurance Carrier #2\" not in",
      "(Select \"Code\" From MWINS)"}},
    {"qryOrphanIns3",
     {"Select Distinct", " \"Insurance Carrier #3\" Code", "From MWCAS", "Where", " \"Insurance Carrier #3\" <> ''",
      " and", " \"Insurance Carrier #3\" is not null", " and ", " \"Insurance Carrier #3\" not in",
      "(Select \"Code\" From MWINS)"}},
    {"qryOrphanProv",
     {"Select Distinct", " \"Attending Provider\"", "From MWTRN", "Where", " \"Attending Provider\" not in",
      "(Select \"Code\" From MWPHY)"}},
    {"qryOrphanClaim",
     {"Select Distinct", " \"Chart Number\",", " \"Case Number\",", " \"Claim Number\"", "From MWTRN", "Where",
      " \"Claim Number\" > 0", " and", " \"Claim Number\" not in", "(Select \"Claim Number\" From MWCLA)", "Order By",
      " \"Claim Number\""}},
};

inline const std::vector<std::string> kCaseLookUp = {"Select * from mwcas", "where", " [case number] = :cas"};

// The placeholder inserts.
inline const std::vector<std::string> kAddCase = {
    "Insert Into MWCAS",
    " (\"Chart Number\", \"Case Number\", \"Description\", \"Guarantor\", \"Print Patient Statements\", \"Case "
    "Closed\",\"Cash Case\")",
    "Values", " (:chart, :cas, 'Lost Case', :chart, True, False,False)"};
inline const std::vector<std::string> kAddChart = {
    "Insert Into MWPAT", " (\"Chart Number\", \"Last Name\", \"First Name\",\"EntityType\")", "Values",
    " (:chart, 'Chart', 'Lost',0)"};
inline const std::vector<std::string> kAddProc = {
    "Insert Into MWPRO",
    " (\"Code 1\", \"Code 2\", \"Code 3\", \"Inactive\", Description, \"Type\", \"Approved\", \"Patient Only "
    "Responsible\", \"Taxable\", \"Purchased Service\")",
    "Values", " (:cod, :cod, :cod, True, 'Lost Procedure', :typ, False, False, False, False)"};
inline const std::vector<std::string> kAddIns = {
    "Insert Into MWINS",
    " (\"Code\", \"Name\", \"Type\", \"Procedure Code Set\", \"Diagnosis Code Set\", InActive, "
    "Complimentary_Crossover, SendOrderingProvider, SendPracticeTaxonomy, \"Delay Secondary Billing\", \"Default "
    "Billing Method\", \"Default Billing Method 2\", \"Default Billing Method 3\", \"EMC Max Transactions\")",
    "Values",
    " (:cod, 'Orphaned Insurance', 'Other', '1', '2', True, False, False, False, False, 'Paper', 'Paper', 'Paper', 0)"};
inline const std::vector<std::string> kAddProv = {
    "Insert Into MWPHY", " (\"Code\", \"Inactive\", \"Last Name\", \"First Name\", [Date Modified])", " Values",
    " (:cod, False, 'Lost', 'Provider', :dat)"};
inline const std::vector<std::string> kAddClaim = {
    "Insert Into MWCLA",
    " (\"Chart Number\", \"Claim Number\", \"Case Number\", \"Claim Status 1\", \"Claim Status 2\", \"Claim Status "
    "3\", \"Date Created\", \"Insurance Carrier 1\", \"Insurance Carrier 2\", \"Insurance Carrier 3\")",
    "Values", " (:chart, :clm, :cas, '0', '0', '0', :cdat, :ins1, :ins2, :ins3)"};

// The column switches, as the cases and claims passes send them.
inline std::vector<std::string> ColumnSwitch(const std::string& table, const std::string& column,
                                             const std::string& type)
{
    return {"Alter Table " + table, "Alter Column [" + column + "] [" + column + "] " + type};
}
