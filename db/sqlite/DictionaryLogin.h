// Logins of a data dictionary. A dictionary keeps its users in the table
// DictionaryUsers ("User Name", "Password Hash"); only salted password hashes
// are stored (libsodium's crypto_pwhash_str). A dictionary with no users needs
// no login; once it has one, every connection must present a known user with
// the right password.
#pragma once

#include "db/DbEngine.h"

#include <sqlite3.h>

#include <string>

// The table that holds the users: the dictionary's own, never one of the practice's.
inline constexpr const char* DictionaryUsersTable = "DictionaryUsers";

// Throws DbConnectError "Login failed for user '<name>' on <path>" when the
// dictionary has users and the login is not one of them.
void CheckDictionaryLogin(sqlite3* db, const DbLogin& login, const std::string& path);

// Adds the user, or gives a known user the new password.
void StoreDictionaryUser(sqlite3* db, const std::string& userName, const std::string& password);
