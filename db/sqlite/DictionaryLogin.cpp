/*
 * Checks a login against password hashes in the dictionary's own user table and stores new ones
 * there. Without that table, or with no rows in it, a login passes unchecked, so storing the first
 * user makes logins compulsory from then on. The table is made when a user is stored, not by the
 * check.
 */
#include "db/sqlite/DictionaryLogin.h"

#include "db/DbError.h"
#include "db/sqlite/SqliteHandle.h"
#include "db/sqlite/TableColumns.h"

#include <sodium.h>

namespace {

const char* const CreateUsersTable = "CREATE TABLE IF NOT EXISTS DictionaryUsers (\n"
                                     " \"User Name\" varchar(60) NOT NULL PRIMARY KEY COLLATE NOCASE,\n"
                                     " \"Password Hash\" varchar(128) NOT NULL)";
const char* const CountUsers = "SELECT count(*) FROM DictionaryUsers";
const char* const FindUserHash = "SELECT \"Password Hash\" FROM DictionaryUsers WHERE \"User Name\" = ?1";
const char* const StoreUserHash =
    "INSERT INTO DictionaryUsers (\"User Name\", \"Password Hash\") VALUES (?1, ?2)\n"
    " ON CONFLICT (\"User Name\") DO UPDATE SET \"Password Hash\" = excluded.\"Password Hash\"";

void InitSodium()
{
    // A repeated call returns 1, which is no failure, so each function may call this itself.
    if (sodium_init() < 0) throw DbError("The password library could not be initialised");
}

bool HasUsers(sqlite3* db)
{
    // Looked up first, because the count could not be compiled without the table.
    if (!FindTable(db, "main", DictionaryUsersTable)) return false;
    Statement count(db, CountUsers);
    count.step();
    return std::get<std::int64_t>(count.column(0)) > 0;
}

bool PasswordMatches(sqlite3* db, const DbLogin& login)
{
    Statement find(db, FindUserHash);
    find.bind(1, std::string_view(login.userName));
    // An unknown user and a wrong password give the same answer, and so the same error.
    if (!find.step()) return false;
    InitSodium();
    std::string hash = find.columnText(0);
    // The stored string carries its own salt and cost limits, so hashes made with other limits
    // still verify.
    return crypto_pwhash_str_verify(hash.c_str(), login.password.data(), login.password.size()) == 0;
}

}  // namespace

void CheckDictionaryLogin(sqlite3* db, const DbLogin& login, const std::string& path)
{
    if (HasUsers(db) && !PasswordMatches(db, login)) {
        throw DbConnectError("Login failed for user '" + login.userName + "' on " + path, DbErrorKind::Login);
    }
}

void StoreDictionaryUser(sqlite3* db, const std::string& userName, const std::string& password)
{
    InitSodium();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw DbError("Not enough memory to hash the password");
    }
    // Only after the hash has succeeded, so that a failure there leaves the dictionary untouched.
    ExecSql(db, CreateUsersTable);
    Statement store(db, StoreUserHash);
    store.bind(1, std::string_view(userName));
    store.bind(2, std::string_view(hash));
    store.step();
}
