#include "repair/CaseChartRepair.h"

#include "repair/CaseChartStatements.h"
#include "repair/NumberChoice.h"
#include "repair/ParentKeyCheck.h"
#include "repair/PassShape.h"

CaseChartRepair::CaseChartRepair(TDbConnection& datapath)
    : qryNullCaseNumber("qryNullCaseNumber", datapath, kNullCaseNumber),
      qryAlterCaseNumber1("qryAlterCaseNumber1", datapath, kAlterCaseNumber1),
      qryAlterCaseNumber2("qryAlterCaseNumber2", datapath, kAlterCaseNumber2),
      qryOrphanCase("qryOrphanCase", datapath, kOrphanCase), qryAddCase("qryAddCase", datapath, kAddCase),
      qryNullChartNumber("qryNullChartNumber", datapath, kNullChartNumber),
      qryOrphanChart("qryOrphanChart", datapath, kOrphanChart),
      qryOrphanCaseChart("qryOrphanCaseChart", datapath, kOrphanCaseChart),
      qryAddChart("qryAddChart", datapath, kAddChart)
{
    qryAddChart.DeclareParam("chart", DbParamType::Text);
    // A failed insert ends its pass, which is rolled back: the engine need not wait for each insert's answer.
    qryAddCase.SetPipelined(true);
    qryAddChart.SetPipelined(true);
}

int CaseChartRepair::RunCases(RepairFrontEnd& frontEnd)
{
    qryOrphanCase.OpenAhead();  // with the key check, where the engine can
    RequireParentKey(qryNullCaseNumber, kCaseNumberKey);
    // The search has no order: the row chosen for a case may come anywhere.
    NumberChoice choice(kOrphanCaseKey, false);
    const RowHandler addPlaceholder = [&](TDbQuery& row) {
        if (!choice.IsChosen(row, row.RecNo())) return false;  // named again under another chart
        const std::string cas = row.FieldAsText(kOrphanCaseKey);
        const std::string chart = row.FieldAsText("Chart Number");
        RequirePlaceholderKey(qryAddCase, kCaseNumberKey, cas);
        qryAddCase.SetParam("chart", chart);
        qryAddCase.SetParam("cas", cas);
        qryAddCase.ExecSQL();
        ReportPlaceholder(frontEnd, kCaseTable.table, {cas, chart});
        return true;
    };
    return RunWithNumbersWritable(RepairStep::Cases, qryAlterCaseNumber1,
                                  {qryOrphanCase, kOrphanCaseKey, KeyKind::Number}, qryAlterCaseNumber2, frontEnd,
                                  addPlaceholder);
}

int CaseChartRepair::RunCharts(RepairFrontEnd& frontEnd)
{
    const RowHandler addChart = [&](TDbQuery& row) {
        const std::string chart = row.FieldAsText(kOrphanChartKey);
        qryAddChart.SetParam("chart", chart);
        qryAddChart.ExecSQL();
        ReportPlaceholder(frontEnd, kChartTable.table, {chart});
        return true;
    };
    qryOrphanChart.OpenAhead();  // with the key check, where the engine can
    RequireParentKey(qryNullChartNumber, kChartNumberKey);
    int count = RunPass(RepairStep::Charts, {qryOrphanChart, kOrphanChartKey}, frontEnd, addChart);
    qryOrphanCaseChart.OpenAhead();  // after the first search's placeholders
    RequireParentKey(qryNullChartNumber, kChartNumberKey);
    count += RunPass(RepairStep::Charts, {qryOrphanCaseChart, kOrphanChartKey}, frontEnd, addChart);
    return count;
}
