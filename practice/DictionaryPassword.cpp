/*
 * Takes the dictionary password from the first source that has one: the environment variable, then
 * the secret store, then the empty password. The overloads without a store argument build the
 * platform's store and pass it on, so the lookup order stands in one place.
 */
#include "practice/DictionaryPassword.h"

#include "practice/KeychainSecretStore.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace {

const char* const kService = "Tolvane";
const char* const kKey = "dictionary password";
const char* const kOverrideVariable = "TOLVANE_DICTIONARY_PASSWORD";

}  // namespace

FoundPassword FindDictionaryPassword(SecretStore& store)
{
    // Tested first, so an override leaves the store unread.
    if (qEnvironmentVariableIsSet(kOverrideVariable))
        return {qEnvironmentVariable(kOverrideVariable).toStdString(), PasswordSource::Environment, ""};
    // The optional is tested, not the text, so a stored empty password still counts as found.
    if (std::optional<std::string> stored = store.Read(kKey))
        return {std::move(*stored), PasswordSource::SecretStore, ""};
    return {"", PasswordSource::None, ""};
}

FoundPassword FindDictionaryPassword()
{
    KeychainSecretStore store(kService);
    return FindDictionaryPassword(store);
}

std::string ReadDictionaryPassword(SecretStore& store) { return FindDictionaryPassword(store).password; }

std::string ReadDictionaryPassword() { return FindDictionaryPassword().password; }

void StoreDictionaryPassword(SecretStore& store, const std::string& password) { store.Write(kKey, password); }

void StoreDictionaryPassword(const std::string& password)
{
    KeychainSecretStore store(kService);
    StoreDictionaryPassword(store, password);
}
