#include "practice/RepairLog.h"

#include "db/PracticeLocation.h"
#include "practice/SystemLog.h"

void LogRepairRun(const RunRecord& record)
{
    if (!record.Failed() && !record.Changed() && record.copyPath.empty()) return;
    const LogSeverity severity = record.Failed() ? LogSeverity::Error : LogSeverity::Notice;
    WriteSystemLog(severity, RecordText(record, LocatePractice(record.dictionaryPath).place, OperatingSystemUser()));
}
