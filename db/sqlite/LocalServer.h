// The local server's entry points besides its sessions (OpenLocalSession,
// db/EngineSessions.h): creating an empty database, adding a dictionary
// login, and the link of a session to a dictionary for work of its own.
#pragma once

#include "db/DbEngine.h"
#include "db/sqlite/SqliteHandle.h"

#include <string>

// Creates an empty data dictionary file or free-table directory; the path must not exist yet.
void CreateLocalDatabase(const std::string& connectPath);

// Adds a login to a data dictionary (or changes its password). Once a
// dictionary has users, every connection must present one of them.
void AddDictionaryUser(const std::string& dictionaryPath, const std::string& userName, const std::string& password);

// Opens the data dictionary file at `path` (resolved as every connect path
// is) as a session's link is opened, and checks `login` on it. Throws
// DbConnectError for whatever keeps it from being opened as a dictionary.
// A link that only rehearses (DbAccess::Rehearse) opens it for reading.
SqlitePtr OpenDictionaryLink(const std::string& path, const DbLogin& login, DbAccess access = DbAccess::Write);
