// Cases and charts: placeholder cases for transactions whose case is missing
// (with the case-number column switched to a plain integer around the
// inserts), then placeholder patients for charts missing behind transactions
// and behind cases.
#pragma once

#include "db/TDbQuery.h"
#include "repair/RepairRun.h"

class TDbConnection;

class CaseChartRepair {
public:
    explicit CaseChartRepair(TDbConnection& datapath);

    int RunCases(RepairFrontEnd& frontEnd);    // returns the cases count
    void RunCharts(RepairFrontEnd& frontEnd);  // keeps no count

private:
    TDbQuery qryAlterCaseNumber1;
    TDbQuery qryAlterCaseNumber2;
    TDbQuery qryOrphanCase;
    TDbQuery qryAddCase;
    TDbQuery qryOrphanChart;
    TDbQuery qryOrphanCaseChart;
    TDbQuery qryAddChart;
};
