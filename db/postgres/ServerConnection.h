// The link every session of the remote server makes to its server: libpq's
// connection from keyword arrays (never a pasted string), with the login
// presented and nothing else of the environment's choosing (see
// ConnectEnvironment.h), the session settings (ServerSessionOptions) and
// keepalives that notice a server gone within about half a minute.
#pragma once

#include "db/DbEngine.h"
#include "db/postgres/PgHandle.h"
#include "db/postgres/ServerDictionary.h"

#include <string>

// Connects to the server and database `dictionary` names as the role
// `login.userName` with `login.password`. Throws DbConnectError, whose text
// names the database and server (and `dictionaryFile`, the server
// dictionary that named them, where there is one) and never holds the
// password; a refused login is of the kind Login.
PgConnPtr ConnectToServer(const ServerDictionary& dictionary, const DbLogin& login,
                          const std::string& dictionaryFile = {});
