// The remote server's entry points: telling a server dictionary from a local
// one, and opening a session on the PostgreSQL server it names.
#pragma once

#include "db/DbEngine.h"

#include <memory>
#include <string>

// Whether the connect path names a server dictionary: it ends in ".ADD" and
// the file there (its path read as the local server reads it) starts with
// the server dictionary's mark (ServerDictionary.h).
bool NamesServerDictionary(const std::string& connectPath);

// Connects to the server and database the dictionary names, as the role
// `login.userName` with `login.password` (the server checks them, SCRAM), with
// the dictionary's sslmode. A server that does not answer fails after a
// few seconds. Throws DbConnectError; its text never holds the password.
std::unique_ptr<DbSession> OpenRemoteSession(const std::string& dictionaryPath, const DbLogin& login);

// The seconds a session waits for a lock another session holds, as the local
// server waits for a database busy elsewhere, and for the server to answer a
// connection.
inline constexpr int ServerLockWaitSeconds = 5;
inline constexpr int ServerConnectWaitSeconds = 10;
