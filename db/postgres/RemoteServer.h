// The remote server's entry points besides its sessions (OpenRemoteSession,
// db/EngineSessions.h): telling a server dictionary from a local one, and the
// waits every session has.
#pragma once

#include "db/postgres/ServerDictionary.h"

#include <string>

// Whether the connect path names a server dictionary: it ends in ".ADD" and
// the file there (its path read as the local server reads it) starts with
// the server dictionary's mark (ServerDictionary.h).
bool NamesServerDictionary(const std::string& connectPath);

// Where the server dictionary at `dictionaryPath` leads, in words:
// "database main_street on db.clinic.example port 5432". Throws
// DbConnectError for a file that is not a well-formed server dictionary.
std::string ServerPlaceOf(const std::string& dictionaryPath);
// The same for the server and database `dictionary` names.
std::string ServerPlace(const ServerDictionary& dictionary);

// The server settings every session gets (libpq's "options"): the lock
// wait below, the memory and plans the orphan searches need, and how soon
// the server gives up on a workstation that has gone (ServerDropSeconds).
std::string ServerSessionOptions();

// The seconds a session waits for a lock another session holds, as the local
// server waits for a database busy elsewhere, and for the server to answer a
// connection.
inline constexpr int ServerLockWaitSeconds = 5;
inline constexpr int ServerConnectWaitSeconds = 10;

// A workstation that vanishes mid-run (a cable pulled, Wi-Fi gone, the
// machine off) sends nothing more: without a bound of its own, the server
// would keep its session, the repair lock and the rows of the step under
// way until its own TCP noticed, hours later where it had nothing to send.
// Each session therefore asks the server to probe an idle link after 10 s
// (3 probes 5 s apart), to give up on data unacknowledged for 30 s, and to
// end a session left idle inside a transaction for 30 s, which no run does
// (a run sends its next statement at once). The server so drops a vanished
// workstation's session, and with it everything it held, within this many
// seconds; the workstation itself notices as soon (its own keepalives).
inline constexpr int ServerDropSeconds = 45;
