// How every connection to a practice logs in, for the window, tolvane-cli,
// the benchmark and the tests alike: through the remote or the local server,
// without a login prompt, as the user "user" with the dictionary password.
// (The engine presents the login only to a data dictionary; a directory of
// free tables is opened without one.)
#pragma once

#include "practice/PasswordOrigin.h"

class TDbConnection;

// Everything of the login but the password. The window does this once, when
// its connection is made.
void SetUpPracticeLogin(TDbConnection& connection);

// Reads the dictionary password setting now (DictionaryPassword.h) and gives
// it to the connection, for its next connect. The window does this each time
// Fix is pressed, so a password stored meanwhile is the one used.
void PresentDictionaryPassword(TDbConnection& connection);

// Gives the connection `found`, so that a login refused for it says where it
// came from and how to give the right one (PasswordOrigin.h).
void PresentFoundPassword(TDbConnection& connection, const FoundPassword& found);
