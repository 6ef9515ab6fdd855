#include "practice/DictionaryPassword.h"

#include "practice/KeychainSecretStore.h"

#include <QString>
#include <QtGlobal>

namespace {

const char* const kService = "Tolvane";
const char* const kKey = "dictionary password";
const char* const kOverrideVariable = "TOLVANE_DICTIONARY_PASSWORD";

}  // namespace

std::string ReadDictionaryPassword(SecretStore& store)
{
    if (qEnvironmentVariableIsSet(kOverrideVariable)) return qEnvironmentVariable(kOverrideVariable).toStdString();
    return store.Read(kKey).value_or(std::string());
}

std::string ReadDictionaryPassword()
{
    KeychainSecretStore store(kService);
    return ReadDictionaryPassword(store);
}

void StoreDictionaryPassword(SecretStore& store, const std::string& password) { store.Write(kKey, password); }

void StoreDictionaryPassword(const std::string& password)
{
    KeychainSecretStore store(kService);
    StoreDictionaryPassword(store, password);
}
