/*
 * Splits a login into fixed settings and a password that comes with its own refusal note.
 */
#include "practice/PracticeLogin.h"

#include "db/TDbConnection.h"
#include "practice/DictionaryPassword.h"

namespace {

const char* const kUserName = "user";

}  // namespace

void SetUpPracticeLogin(TDbConnection& connection)
{
    connection.SetServerTypes(stRemote | stLocal);
    connection.SetLoginPrompt(false);
    connection.SetUserName(kUserName);
}

void PresentDictionaryPassword(TDbConnection& connection)
{
    PresentFoundPassword(connection, FindDictionaryPassword());
}

void PresentFoundPassword(TDbConnection& connection, const FoundPassword& found)
{
    // The note is composed before the outcome of the login is known, because the connection
    // receives it together with the password.
    connection.SetPassword(found.password, RefusedPasswordNote(found));
}
