// Cases and charts: placeholder cases for transactions whose case is missing
// (with the case-number column switched to a plain integer around the
// inserts), then placeholder patients for charts missing behind transactions
// and behind cases. Each search is preceded by the check of the parent key it
// reads; the cases pass checks before its column switch.
#pragma once

#include "db/TDbQuery.h"
#include "repair/RepairFrontEnd.h"

class TDbConnection;

class CaseChartRepair {
public:
    explicit CaseChartRepair(TDbConnection& datapath);

    // Returns the cases count: one per placeholder case. Transactions may name
    // one missing case under several charts; the row NumberChoice chooses
    // gives the placeholder, the others are skipped and not counted.
    int RunCases(RepairFrontEnd& frontEnd);
    int RunCharts(RepairFrontEnd& frontEnd);  // its count is written on no line

private:
    TDbQuery qryNullCaseNumber;
    TDbQuery qryAlterCaseNumber1;
    TDbQuery qryAlterCaseNumber2;
    TDbQuery qryOrphanCase;
    TDbQuery qryAddCase;
    TDbQuery qryNullChartNumber;
    TDbQuery qryOrphanChart;
    TDbQuery qryOrphanCaseChart;
    TDbQuery qryAddChart;
};
