#include "repair/CodeRepair.h"

#include "repair/CodeStatements.h"
#include "repair/ParentKeyCheck.h"
#include "repair/PassShape.h"

CodeRepair::CodeRepair(TDbConnection& datapath)
    : qryNullProcCode("qryNullProcCode", datapath, kNullProcCode),
      qryOrphanProc("qryOrphanProc", datapath, kOrphanProc), qryAddProc("qryAddProc", datapath, kAddProc),
      qryNullInsCode("qryNullInsCode", datapath, kNullInsCode), qryOrphanIns1("qryOrphanIns1", datapath, kOrphanIns1),
      qryOrphanIns2("qryOrphanIns2", datapath, kOrphanIns2), qryOrphanIns3("qryOrphanIns3", datapath, kOrphanIns3),
      qryAddIns("qryAddIns", datapath, kAddIns), qryNullProvCode("qryNullProvCode", datapath, kNullProvCode),
      qryOrphanProv("qryOrphanProv", datapath, kOrphanProv), qryAddProv("qryAddProv", datapath, kAddProv)
{
    qryAddProv.DeclareParam("dat", DbParamType::DateTime);
    // A failed insert of a carrier or a provider ends its pass, which is
    // rolled back: the engine need not wait for each insert's answer. A
    // refused procedure code is skipped and the pass goes on
    // (RunProcedures).
    qryAddIns.SetPipelined(true);
    qryAddProv.SetPipelined(true);
}

// A refused code (e.g. just inserted under another type) is passed over
// and the pass goes on; any other failure ends it. The engine may tell each
// insert's outcome only later, in order: the count and the placeholders
// follow the outcomes.
int CodeRepair::RunProcedures(RepairFrontEnd& frontEnd)
{
    qryOrphanProc.OpenAhead();  // with the key check, where the engine can
    RequireParentKey(qryNullProcCode, kProcCodeKey);
    int inserted = 0;
    RunPass(RepairStep::ProcedureCodes, {qryOrphanProc, kOrphanProcKey}, frontEnd, [&](TDbQuery& row) {
        const std::string code = row.FieldAsText(kOrphanProcKey);
        qryAddProc.SetParam("cod", code);
        qryAddProc.SetParam("typ", row.FieldAsText("Transaction Type"));
        qryAddProc.ExecSQLUnlessRefused([&frontEnd, &inserted, code](bool went) {
            if (!went) return;
            ++inserted;
            ReportPlaceholder(frontEnd, kProcedureTable.table, {code});
        });
        return false;  // counted when its outcome is known
    });
    qryAddProc.AwaitOutcomes();
    return inserted;
}

int CodeRepair::RunInsurance(RepairFrontEnd& frontEnd, const std::function<void()>& beginSearch)
{
    const RowHandler addCarrier = [&](TDbQuery& row) {
        const std::string code = row.FieldAsText(kOrphanInsKey);
        qryAddIns.SetParam("cod", code);
        qryAddIns.ExecSQL();
        ReportPlaceholder(frontEnd, kCarrierTable.table, {code});
        return true;
    };
    int count = 0;
    for (TDbQuery* search : {&qryOrphanIns1, &qryOrphanIns2, &qryOrphanIns3}) {
        if (!frontEnd.IsTicked(RepairStep::Insurance)) continue;
        beginSearch();
        search->OpenAhead();  // with the key check, where the engine can
        RequireParentKey(qryNullInsCode, kInsCodeKey);
        count += RunPass(RepairStep::Insurance, {*search, kOrphanInsKey}, frontEnd, addCarrier);
    }
    return count;
}

int CodeRepair::RunProviders(RepairFrontEnd& frontEnd)
{
    qryOrphanProv.OpenAhead();  // with the key check, where the engine can
    RequireParentKey(qryNullProvCode, kProvCodeKey);
    return RunPass(RepairStep::Providers, {qryOrphanProv, kOrphanProvKey}, frontEnd, [&](TDbQuery& row) {
        const std::string code = row.FieldAsText(kOrphanProvKey);
        qryAddProv.SetParam("cod", code);
        qryAddProv.SetParam("dat", DbDateTime::now());
        qryAddProv.ExecSQL();
        ReportPlaceholder(frontEnd, kProviderTable.table, {code});
        return true;
    });
}
