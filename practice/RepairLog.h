// The system log's entry for a repair run (SystemLog.h): one for each run that
// changed its practice, made a copy of it or failed while it could have
// changed it; none for a dry run (a check included), which changes nothing
// even when it fails.
#pragma once

#include "repair/RunRecord.h"

#include <string>

// Writes the entry when the run calls for one; never fails. Returns why the
// entry was lost (no system log to reach, WriteSystemLog), empty when it was
// written or none was due.
std::string LogRepairRun(const RunRecord& record);
