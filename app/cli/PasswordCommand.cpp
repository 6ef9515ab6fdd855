#include "app/cli/PasswordCommand.h"

#include "app/cli/Arguments.h"
#include "app/cli/CliError.h"
#include "app/cli/TerminalInput.h"
#include "practice/DictionaryPassword.h"

void RunSetPasswordCommand(const std::vector<std::string>& words, std::istream& in, std::ostream& out)
{
    const Arguments arguments(words, {}, {});
    if (!arguments.Positional().empty()) throw UsageError("set-password takes no arguments");

    std::string password;
    if (StandardInputIsTerminal()) {
        out << "Dictionary password: " << std::flush;
        password = ReadLineWithoutEcho();
        out << std::endl;
    } else {
        std::getline(in, password);
        if (!password.empty() && password.back() == '\r') password.pop_back();
    }
    StoreDictionaryPassword(password);
    out << "The dictionary password is stored." << std::endl;
}
