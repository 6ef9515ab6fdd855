/*
 * Describes the password file option and gives a connection its password, from that file or,
 * without the option, through PresentDictionaryPassword.
 */
#include "app/cli/PasswordOption.h"

#include "db/TDbConnection.h"
#include "practice/PasswordFile.h"
#include "practice/PracticeLogin.h"

namespace {
const char* const kPasswordFileOption = "--password-file";
}

OptionSyntax PasswordFileOption()
{
    return {kPasswordFileOption, "FILE",
            "reads the dictionary password from the first line of\n"
            "FILE, which must be yours and readable by you alone\n"
            "(chmod 600)"};
}

void PresentPassword(const Arguments& arguments, TDbConnection& connection)
{
    // The path goes along with the password and its source, so PresentFoundPassword gets all
    // three.
    if (const auto file = arguments.Value(kPasswordFileOption))
        PresentFoundPassword(connection, {ReadPasswordFile(*file), PasswordSource::File, *file});
    else
        PresentDictionaryPassword(connection);
}
