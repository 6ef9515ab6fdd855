/*
 * Composes the note for a refused login: a sentence on where the password came from, extended when
 * that source gave an empty one, then a sentence on the ways to give it.
 */
#include "practice/PasswordOrigin.h"

#include "db/ErrorText.h"

namespace {

const char* const kFromFile = "Tolvane took the password from the password file ";
const char* const kFromEnvironment =
    "Tolvane took the password from the environment variable TOLVANE_DICTIONARY_PASSWORD";
const char* const kFromSecretStore = "Tolvane took the password from the keyring (where tolvane-cli set-password "
                                     "stores it)";
const char* const kFromNowhere = "Tolvane found no password: TOLVANE_DICTIONARY_PASSWORD is not set, and the "
                                 "keyring holds none or cannot be reached here";
// Begins with a comma because it continues the source's sentence, so it has to be added before
// WithNextSentence joins the next one.
const char* const kEmpty = ", which holds the empty password";
const char* const kWaysToGiveIt =
    "Give the dictionary password with --password-file FILE (a file of your own, readable by you alone), in the "
    "environment variable TOLVANE_DICTIONARY_PASSWORD (which takes the place of the keyring), or in the keyring "
    "with tolvane-cli set-password";

std::string Source(const FoundPassword& found)
{
    // Without a default label, a compiler can warn when a new source is not handled; None leaves
    // the switch for the text below it.
    switch (found.source) {
    case PasswordSource::File: return kFromFile + found.file;
    case PasswordSource::Environment: return kFromEnvironment;
    case PasswordSource::SecretStore: return kFromSecretStore;
    case PasswordSource::None: break;
    }
    return kFromNowhere;
}

}  // namespace

std::string RefusedPasswordNote(const FoundPassword& found)
{
    // For None the password is empty too, but kFromNowhere already says that none was found.
    const bool emptyGiven = found.source != PasswordSource::None && found.password.empty();
    return WithNextSentence(Source(found) + (emptyGiven ? kEmpty : ""), kWaysToGiveIt);
}
