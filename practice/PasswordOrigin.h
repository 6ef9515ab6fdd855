// Where the dictionary password a connection presents came from, and what a
// login refused for it says about that (TDbConnection::SetPassword): the
// source, and the ways to give the right password.
#pragma once

#include <string>

enum class PasswordSource {
    File,         // --password-file
    Environment,  // TOLVANE_DICTIONARY_PASSWORD
    SecretStore,  // the keyring (tolvane-cli set-password)
    None,         // none of them: the empty password
};

struct FoundPassword {
    std::string password;
    PasswordSource source = PasswordSource::None;
    std::string file;  // the password file, for PasswordSource::File
};

// "Tolvane took the password from the environment variable
// TOLVANE_DICTIONARY_PASSWORD, which holds the empty password. Give the
// dictionary password with ..." (never the password itself).
std::string RefusedPasswordNote(const FoundPassword& found);
