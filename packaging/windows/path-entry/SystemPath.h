// The system's PATH as the registry keeps it (the value Path of
// HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment): read
// whole, whatever its length, and written back with the type it had, so
// that %SystemRoot% and the like stay unexpanded.
#pragma once

#include <stdexcept>
#include <string>

#include <windows.h>

// Why the PATH could not be read or written; it then stays as it was.
class SystemPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SystemPath {
    std::wstring text;
    DWORD type = REG_EXPAND_SZ;  // REG_EXPAND_SZ or REG_SZ
};

// The PATH, every character of it (an empty one where the value is missing).
SystemPath ReadSystemPath();

// Replaces the PATH's text, keeping its type.
void WriteSystemPath(const SystemPath& path);
