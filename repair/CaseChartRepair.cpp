#include "repair/CaseChartRepair.h"

#include "repair/CaseChartStatements.h"
#include "repair/PassShape.h"

CaseChartRepair::CaseChartRepair(TDbConnection& datapath)
    : qryAlterCaseNumber1("qryAlterCaseNumber1", datapath, kAlterCaseNumber1),
      qryAlterCaseNumber2("qryAlterCaseNumber2", datapath, kAlterCaseNumber2),
      qryOrphanCase("qryOrphanCase", datapath, kOrphanCase),
      qryAddCase("qryAddCase", datapath, kAddCase),
      qryOrphanChart("qryOrphanChart", datapath, kOrphanChart),
      qryOrphanCaseChart("qryOrphanCaseChart", datapath, kOrphanCaseChart),
      qryAddChart("qryAddChart", datapath, kAddChart)
{
    qryAddChart.DeclareParam("chart", DbParamType::Text);
}

int CaseChartRepair::RunCases(RepairFrontEnd& frontEnd)
{
    const RowHandler addPlaceholder = [&](TDbQuery& row) {
        const std::string chart = row.FieldAsText("Chart Number");
        const std::string cas = row.FieldAsText("Case Number");
        qryAddCase.SetParam("chart", chart);
        qryAddCase.SetParam("cas", cas);
        qryAddCase.ExecSQL();
        frontEnd.PlaceholderInserted({"MWCAS", {cas, chart}});
        return true;
    };
    return RunWithNumbersWritable(qryAlterCaseNumber1, qryOrphanCase, qryAlterCaseNumber2, frontEnd, addPlaceholder);
}

void CaseChartRepair::RunCharts(RepairFrontEnd& frontEnd)
{
    const RowHandler addChart = [&](TDbQuery& row) {
        const std::string chart = row.FieldAsText("Chart Number");
        qryAddChart.SetParam("chart", chart);
        qryAddChart.ExecSQL();
        frontEnd.PlaceholderInserted({"MWPAT", {chart}});
        return true;
    };
    RunPass(qryOrphanChart, frontEnd, addChart);
    RunPass(qryOrphanCaseChart, frontEnd, addChart);
}
