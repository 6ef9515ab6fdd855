/*
 * Reads the dictionary password, from a prompt without echo on a terminal or else from the first
 * line of standard input, and passes it to StoreDictionaryPassword; the confirmation is printed
 * only if that call returns without throwing.
 */
#include "app/cli/PasswordCommand.h"

#include "app/cli/TerminalInput.h"
#include "cmdline/UsageError.h"
#include "practice/DictionaryPassword.h"

const CommandSyntax& SetPasswordSyntax()
{
    static const CommandSyntax syntax = {
        {{"tolvane-cli set-password", {}}},
        "stores the dictionary password",
        "Reads the dictionary password, typed without echo or from standard input,\n"
        "and keeps it in the platform's secret store under the service \"Tolvane\".",
        {},
    };
    return syntax;
}

void RunSetPasswordCommand(const Arguments& arguments, std::istream& in, std::ostream& out)
{
    if (!arguments.Positional().empty()) throw UsageError("set-password takes no arguments");

    std::string password;
    if (StandardInputIsTerminal()) {
        password = ReadLineWithoutEcho("Dictionary password: ", out);
    } else {
        std::getline(in, password);
        // std::getline removes only the line feed, so input with CRLF line ends would otherwise
        // store a carriage return as the password's last character.
        if (!password.empty() && password.back() == '\r') password.pop_back();
    }
    StoreDictionaryPassword(password);
    out << "The dictionary password is stored." << std::endl;
}
