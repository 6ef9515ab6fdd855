#include "repair/CodeRepair.h"

#include "db/DbError.h"
#include "repair/PassShape.h"

namespace {

// The statements, line by line, exactly as they are sent.

const std::vector<std::string> kOrphanProc = {
    "Select Distinct",
    " \"Procedure Code\",",
    " \"Transaction Type\"",
    "From MWTRN",
    "Where",
    " \"Procedure Code\" not in",
    "(Select \"Code 1\" From MWPRO)",
};

const std::vector<std::string> kAddProc = {
    "Insert Into MWPRO",
    " (\"Code 1\", \"Code 2\", \"Code 3\", \"Inactive\", Description, \"Type\", \"Approved\", "
    "\"Patient Only Responsible\", \"Taxable\", \"Purchased Service\")",
    "Values",
    " (:cod, :cod, :cod, True, 'Lost Procedure', :typ, False, False, False, False)",
};

// The three carrier searches differ only in the carrier column they read.
std::vector<std::string> OrphanInsurance(const std::string& column)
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

const std::vector<std::string> kAddIns = {
    "Insert Into MWINS",
    " (\"Code\", \"Name\", \"Type\", \"Procedure Code Set\", \"Diagnosis Code Set\", InActive, "
    "Complimentary_Crossover, SendOrderingProvider, SendPracticeTaxonomy, \"Delay Secondary Billing\", "
    "\"Default Billing Method\", \"Default Billing Method 2\", \"Default Billing Method 3\", "
    "\"EMC Max Transactions\")",
    "Values",
    " (:cod, 'Orphaned Insurance', 'Other', '1', '2', True, False, False, False, False, 'Paper', "
    "'Paper', 'Paper', 0)",
};

const std::vector<std::string> kOrphanProv = {
    "Select Distinct",
    " \"Attending Provider\"",
    "From MWTRN",
    "Where",
    " \"Attending Provider\" not in",
    "(Select \"Code\" From MWPHY)",
};

const std::vector<std::string> kAddProv = {
    "Insert Into MWPHY",
    " (\"Code\", \"Inactive\", \"Last Name\", \"First Name\", [Date Modified])",
    " Values",
    " (:cod, False, 'Lost', 'Provider', :dat)",
};

}  // namespace

CodeRepair::CodeRepair(TDbConnection& datapath)
    : qryOrphanProc("qryOrphanProc", datapath, kOrphanProc),
      qryAddProc("qryAddProc", datapath, kAddProc),
      qryOrphanIns1("qryOrphanIns1", datapath, OrphanInsurance("Insurance Carrier #1")),
      qryOrphanIns2("qryOrphanIns2", datapath, OrphanInsurance("Insurance Carrier #2")),
      qryOrphanIns3("qryOrphanIns3", datapath, OrphanInsurance("Insurance Carrier #3")),
      qryAddIns("qryAddIns", datapath, kAddIns),
      qryOrphanProv("qryOrphanProv", datapath, kOrphanProv),
      qryAddProv("qryAddProv", datapath, kAddProv)
{
    qryAddProv.DeclareParam("dat", DbParamType::DateTime);
}

int CodeRepair::RunProcedures(RepairFrontEnd& frontEnd)
{
    return RunPass(qryOrphanProc, frontEnd, [&](TDbQuery& row) {
        const std::string code = row.FieldAsText("Procedure Code");
        qryAddProc.SetParam("cod", code);
        qryAddProc.SetParam("typ", row.FieldAsText("Transaction Type"));
        try {
            qryAddProc.ExecSQL();
        } catch (const DbError&) {
            return false;  // rejected, e.g. the code was just inserted under another type
        }
        frontEnd.PlaceholderInserted({"MWPRO", {code}});
        return true;
    });
}

int CodeRepair::RunInsurance(RepairFrontEnd& frontEnd, const std::function<void()>& beginSearch)
{
    const RowHandler addCarrier = [&](TDbQuery& row) {
        const std::string code = row.FieldAsText("Code");
        qryAddIns.SetParam("cod", code);
        qryAddIns.ExecSQL();
        frontEnd.PlaceholderInserted({"MWINS", {code}});
        return true;
    };
    int count = 0;
    for (TDbQuery* search : {&qryOrphanIns1, &qryOrphanIns2, &qryOrphanIns3}) {
        if (!frontEnd.IsTicked(RepairStep::Insurance))
            continue;
        beginSearch();
        count += RunPass(*search, frontEnd, addCarrier);
    }
    return count;
}

int CodeRepair::RunProviders(RepairFrontEnd& frontEnd)
{
    return RunPass(qryOrphanProv, frontEnd, [&](TDbQuery& row) {
        const std::string code = row.FieldAsText("Attending Provider");
        qryAddProv.SetParam("cod", code);
        qryAddProv.SetParam("dat", DbDateTime::now());
        qryAddProv.ExecSQL();
        frontEnd.PlaceholderInserted({"MWPHY", {code}});
        return true;
    });
}
