// The statements the repair passes send, so the tests check the schema and
// the demo against what the passes really run.
#pragma once

#include "repair/CaseChartStatements.h"
#include "repair/ClaimStatements.h"
#include "repair/CodeStatements.h"

#include <string>
#include <vector>

struct NamedStatement {
    const char* name;
    std::vector<std::string> lines;
};

// The searches: each returns a row per orphan it finds.
inline const std::vector<NamedStatement> kOrphanSearches = {
    {"qryOrphanCase", kOrphanCase}, {"qryOrphanChart", kOrphanChart}, {"qryOrphanCaseChart", kOrphanCaseChart},
    {"qryOrphanProc", kOrphanProc}, {"qryOrphanIns1", kOrphanIns1},   {"qryOrphanIns2", kOrphanIns2},
    {"qryOrphanIns3", kOrphanIns3}, {"qryOrphanProv", kOrphanProv},   {"qryOrphanClaim", kOrphanClaim},
};
