// The system log's entry for a repair run (SystemLog.h): one for each run that
// changed its practice, made a copy of it or failed, none for a run that
// did none of these.
#pragma once

#include "repair/RunRecord.h"

// Writes the entry when the run calls for one; never fails.
void LogRepairRun(const RunRecord& record);
