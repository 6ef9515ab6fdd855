#include "repair/CaseChartRepair.h"

#include "db/TDbConnection.h"
#include "repair/PassShape.h"

namespace {

// The statements, line by line, exactly as they are sent.

const std::vector<std::string> kAlterCaseNumber1 = {
    "Alter Table MWCAS",
    "Alter Column [Case Number] [Case Number] integer",
};

const std::vector<std::string> kAlterCaseNumber2 = {
    "Alter Table MWCAS",
    "Alter Column [Case Number] [Case Number] Autoinc",
};

const std::vector<std::string> kOrphanCase = {
    "Select Distinct",
    " \"Chart Number\",",
    " \"Case Number\"",
    "From MWTRN",
    "Where",
    " \"Case Number\" not in",
    "(Select \"Case Number\" From MWCAS)",
};

const std::vector<std::string> kAddCase = {
    "Insert Into MWCAS",
    " (\"Chart Number\", \"Case Number\", \"Description\", \"Guarantor\", \"Print Patient Statements\", "
    "\"Case Closed\",\"Cash Case\")",
    "Values",
    " (:chart, :cas, 'Lost Case', :chart, True, False,False)",
};

const std::vector<std::string> kOrphanChart = {
    "Select Distinct",
    " \"Chart Number\"",
    "From MWTRN",
    "Where",
    " \"Chart Number\" not in",
    "(Select \"Chart Number\" From MWPAT)",
};

const std::vector<std::string> kOrphanCaseChart = {
    "Select Distinct",
    " \"Chart Number\"",
    "From MWCAS",
    "Where",
    " \"Chart Number\" not in",
    "(Select \"Chart Number\" From MWPAT)",
};

const std::vector<std::string> kAddChart = {
    "Insert Into MWPAT",
    " (\"Chart Number\", \"Last Name\", \"First Name\",\"EntityType\")",
    "Values",
    " (:chart, 'Chart', 'Lost',0)",
};

}  // namespace

CaseChartRepair::CaseChartRepair(TDbConnection& datapath)
    : FDatapath(datapath),
      qryAlterCaseNumber1("qryAlterCaseNumber1", datapath, kAlterCaseNumber1),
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
    qryAlterCaseNumber1.ExecSQL();
    const int count = RunPass(qryOrphanCase, frontEnd, [&](TDbQuery& row) {
        const std::string chart = row.FieldAsText("Chart Number");
        const std::string cas = row.FieldAsText("Case Number");
        qryAddCase.SetParam("chart", chart);
        qryAddCase.SetParam("cas", cas);
        qryAddCase.ExecSQL();
        frontEnd.PlaceholderInserted({"MWCAS", {cas, chart}});
        return true;
    });
    FDatapath.Disconnect();
    qryOrphanCase.Close();
    qryAlterCaseNumber2.ExecSQL();
    return count;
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
