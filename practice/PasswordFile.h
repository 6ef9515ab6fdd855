// A file holding the dictionary password, for scheduled jobs on machines
// without a desktop session: its first line is the password (a line end
// after it, "\n" or "\r\n", is not part of it). Like ~/.pgpass, it is read
// only when it belongs to the user who runs the program and nobody else may
// read or write it: on Linux, mode 0600 or 0400; on Windows, owned by the
// user and with no access granted to anyone but the user, SYSTEM and the
// Administrators.
#pragma once

#include <cstddef>
#include <string>

// Throws std::runtime_error naming the file and what is wrong with it (and
// how to mend that); the message never holds the file's contents.
std::string ReadPasswordFile(const std::string& path);

// The longest password file read; a password is one short line.
inline constexpr std::size_t kPasswordFileMaxBytes = 4096;

// The password in a password file's text: its first line, without its end.
inline std::string PasswordLine(const std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}
