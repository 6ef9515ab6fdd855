// The remote server's entry points besides its sessions (OpenRemoteSession,
// db/EngineSessions.h): telling a server dictionary from a local one, and the
// waits every session has.
#pragma once

#include <string>

// Whether the connect path names a server dictionary: it ends in ".ADD" and
// the file there (its path read as the local server reads it) starts with
// the server dictionary's mark (ServerDictionary.h).
bool NamesServerDictionary(const std::string& connectPath);

// Where the server dictionary at `dictionaryPath` leads, in words:
// "database main_street on db.clinic.example port 5432". Throws
// DbConnectError for a file that is not a well-formed server dictionary.
std::string ServerPlaceOf(const std::string& dictionaryPath);

// The server settings every session gets (libpq's "options"): the lock
// wait below, and the memory and plans the orphan searches need.
std::string ServerSessionOptions();

// The seconds a session waits for a lock another session holds, as the local
// server waits for a database busy elsewhere, and for the server to answer a
// connection.
inline constexpr int ServerLockWaitSeconds = 5;
inline constexpr int ServerConnectWaitSeconds = 10;
