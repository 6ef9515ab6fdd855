#include "practice/SystemLog.h"

#include <QString>

#include <string>

#include <windows.h>
// After windows.h, which it needs.
#include <lmcons.h>

namespace {

// The event of every entry; its text is the entry's only string.
constexpr DWORD kEventId = 1;

// Why an entry was lost, as the other messages name a Windows error.
std::string LostEntry(DWORD error) { return "the Application event log: Windows error " + std::to_string(error); }

}  // namespace

std::string WriteSystemLog(LogSeverity severity, const std::string& text)
{
    HANDLE source = RegisterEventSourceW(nullptr, QString(kSystemLogIdentifier).toStdWString().c_str());
    if (!source) return LostEntry(GetLastError());
    const std::wstring wide = QString::fromStdString(text).toStdWString();
    const wchar_t* strings[] = {wide.c_str()};
    const WORD type = severity == LogSeverity::Error ? EVENTLOG_ERROR_TYPE : EVENTLOG_INFORMATION_TYPE;
    const bool reported = ReportEventW(source, type, 0, kEventId, nullptr, 1, 0, strings, nullptr);
    const DWORD error = GetLastError();
    DeregisterEventSource(source);
    return reported ? "" : LostEntry(error);
}

std::string OperatingSystemUser()
{
    wchar_t name[UNLEN + 1] = L"";
    DWORD size = UNLEN + 1;
    if (!GetUserNameW(name, &size)) return "unknown";
    return QString::fromWCharArray(name).toStdString();
}
