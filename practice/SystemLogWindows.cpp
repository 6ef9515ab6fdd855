#include "practice/SystemLog.h"

#include <QString>

#include <windows.h>
// After windows.h, which it needs.
#include <lmcons.h>

namespace {

// The event of every entry; its text is the entry's only string.
constexpr DWORD kEventId = 1;

}  // namespace

void WriteSystemLog(LogSeverity severity, const std::string& text)
{
    HANDLE source = RegisterEventSourceW(nullptr, QString(kSystemLogIdentifier).toStdWString().c_str());
    if (!source) return;
    const std::wstring wide = QString::fromStdString(text).toStdWString();
    const wchar_t* strings[] = {wide.c_str()};
    const WORD type = severity == LogSeverity::Error ? EVENTLOG_ERROR_TYPE : EVENTLOG_INFORMATION_TYPE;
    ReportEventW(source, type, 0, kEventId, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(source);
}

std::string OperatingSystemUser()
{
    wchar_t name[UNLEN + 1] = L"";
    DWORD size = UNLEN + 1;
    if (!GetUserNameW(name, &size)) return "unknown";
    return QString::fromWCharArray(name).toStdString();
}
