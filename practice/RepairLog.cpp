#include "practice/RepairLog.h"

#include "practice/SystemLog.h"

void LogRepairRun(const RunRecord& record)
{
    if (!record.Failed() && !record.Changed()) return;
    const LogSeverity severity = record.Failed() ? LogSeverity::Error : LogSeverity::Notice;
    WriteSystemLog(severity, RecordText(record, LocationOf(record).place, OperatingSystemUser()));
}
