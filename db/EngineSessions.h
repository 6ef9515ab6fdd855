// Opening a session on each engine: the local server on SQLite
// (db/sqlite/LocalServer.cpp) and the remote server on PostgreSQL
// (db/postgres/RemoteServer.cpp). The connection chooses between them by its
// connect path (NamesServerDictionary, db/postgres/RemoteServer.h).
#pragma once

#include "db/DbEngine.h"

#include <memory>
#include <string>

// The local server. A connect path ending in ".ADD" (any letter case) names a
// data dictionary: one database file holding all tables of a practice. Any
// other path names a directory of free tables, one file per table. Paths may
// use '\' or '/' and match existing entries regardless of letter case. Nothing
// is created on connect: a missing path is an error. A dictionary opened to
// rehearse only is opened for reading alone (db/sqlite/ReadOnlyOverlay.h):
// the file's read rights suffice, and nothing can ever be written to it.
std::unique_ptr<DbSession> OpenLocalSession(const std::string& connectPath, const DbLogin& login,
                                            DbAccess access = DbAccess::Write);

// A structure check of the data dictionary at `connectPath` on a read-only
// link of its own, without a login: for a file too damaged to open a session
// on, whose check then names the damage. (A session's own check,
// DbSession::StartStructureCheck, is the one to use otherwise.) A directory
// of free tables gets a check that finds nothing.
std::unique_ptr<DbStructureCheck> StartLocalStructureCheck(const std::string& connectPath, DbCheckDepth depth);

// The remote server. Connects to the server and database the server
// dictionary at `dictionaryPath` names, as the role `login.userName` with
// `login.password` (the server checks them, SCRAM), with the dictionary's
// sslmode. A server that does not answer fails after a few seconds. Throws
// DbConnectError; its text never holds the password.
std::unique_ptr<DbSession> OpenRemoteSession(const std::string& dictionaryPath, const DbLogin& login);
