// The local server's entry points besides its sessions (OpenLocalSession,
// db/EngineSessions.h): creating an empty database and adding a dictionary
// login.
#pragma once

#include <string>

// Creates an empty data dictionary file or free-table directory; the path must not exist yet.
void CreateLocalDatabase(const std::string& connectPath);

// Adds a login to a data dictionary (or changes its password). Once a
// dictionary has users, every connection must present one of them.
void AddDictionaryUser(const std::string& dictionaryPath, const std::string& userName, const std::string& password);
