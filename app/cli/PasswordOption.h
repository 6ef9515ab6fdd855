// --password-file FILE, on every command that logs in to a practice: the
// dictionary password from a file of the user's own (practice/PasswordFile.h)
// instead of the environment variable or the secret store.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"

class TDbConnection;

OptionSyntax PasswordFileOption();

// Gives the connection the password of --password-file when given, and
// otherwise the one the settings hold (PresentDictionaryPassword).
void PresentPassword(const Arguments& arguments, TDbConnection& connection);
