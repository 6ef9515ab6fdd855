/*
 * Decides whether a repair run belongs in the system log and, if so, writes it there.
 */
#include "practice/RepairLog.h"

#include "practice/SystemLog.h"

namespace {

bool CallsForEntry(const RunRecord& record)
{
    return record.mode == RepairMode::Commit && (record.Failed() || record.Changed() || !record.copyPath.empty());
}

}  // namespace

std::string LogRepairRun(const RunRecord& record)
{
    if (!CallsForEntry(record)) return "";
    // Failure outranks change: a run that changed data and then failed is logged as an error.
    const LogSeverity severity = record.Failed() ? LogSeverity::Error : LogSeverity::Notice;
    return WriteSystemLog(severity, RecordText(record, LocationOf(record).place, OperatingSystemUser()));
}
