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

void PresentDictionaryPassword(TDbConnection& connection) { connection.SetPassword(ReadDictionaryPassword()); }
