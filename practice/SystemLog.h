// The system's own log, where a repair that changed a practice or failed
// leaves one entry: syslog on Linux (which journald collects; read it with
// `journalctl -t tolvane`), the Application event log on Windows. The
// identifier (and event source) is "tolvane".
#pragma once

#include <string>

enum class LogSeverity { Notice, Error };

// Sends one entry. Never fails: a system without a log loses the entry, and
// the run it records goes on as it would have. Returns why the entry was
// lost ("/dev/log: No such file or directory"), empty when it was sent.
std::string WriteSystemLog(LogSeverity severity, const std::string& text);

// The name of the operating-system user the program runs as; the user's
// number when the system has no name for it.
std::string OperatingSystemUser();

inline constexpr char kSystemLogIdentifier[] = "tolvane";
