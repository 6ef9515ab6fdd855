// The dictionary password: the password the main connection presents with
// the user name "user". It is the program's only setting, kept in the
// platform's secret store (service "Tolvane", key "dictionary password") and
// never built in, logged or shown.
#pragma once

#include "practice/PasswordOrigin.h"
#include "practice/SecretStore.h"

#include <string>

// TOLVANE_DICTIONARY_PASSWORD, when set (even to the empty text), overrides
// the store, for automation. Otherwise the stored password, or the empty
// password when none is stored or no store is available; with where it came from.
FoundPassword FindDictionaryPassword();
FoundPassword FindDictionaryPassword(SecretStore& store);

// The password FindDictionaryPassword finds.
std::string ReadDictionaryPassword();
std::string ReadDictionaryPassword(SecretStore& store);

// Keeps the password in the platform's secret store, replacing any earlier one.
void StoreDictionaryPassword(const std::string& password);
void StoreDictionaryPassword(SecretStore& store, const std::string& password);
