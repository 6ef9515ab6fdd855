// tolvane-cli: the repair run and a few administration commands for servers,
// scheduled jobs and scripts. The window program (tolvane) keeps no options.
#include "app/cli/CliError.h"
#include "app/cli/DemoCommand.h"
#include "app/cli/FixCommand.h"
#include "app/cli/PasswordCommand.h"
#include "app/cli/ServerDictionaryCommand.h"
#include "app/cli/SqlCommand.h"
#include "ui/ErrorText.h"

#include <QCoreApplication>

#include <functional>
#include <iostream>
#include <map>

namespace {

const char* const kUsage =
    "usage: tolvane-cli fix [--root DIR] (--practice NAME | --dictionary PATH)\n"
    "                       [--cases] [--charts] [--procedures] [--claims] [--insurance] [--providers]\n"
    "                       [--all] [--dry-run] [--list]\n"
    "       tolvane-cli sql CONNECT_PATH STATEMENT\n"
    "       tolvane-cli set-password\n"
    "       tolvane-cli demo DIR [--transactions N] [--seed S]\n"
    "                            [--host HOST [--port PORT] [--sslmode MODE] [--database-prefix TEXT]]\n"
    "       tolvane-cli server-dictionary PATH --host HOST --database NAME [--port PORT] [--sslmode MODE]\n"
    "\n"
    "fix --list prints, before each count line, one line per placeholder: its table\n"
    "and key values, separated by tabs. Within a value a tab is written \\t, a line\n"
    "feed \\n, a carriage return \\r and a backslash \\\\.\n";

using Command = std::function<void(const std::vector<std::string>&)>;

int Dispatch(const std::vector<std::string>& words)
{
    const std::map<std::string, Command> commands = {
        {"fix", [](const auto& rest) { RunFixCommand(rest, std::cout); }},
        {"sql", [](const auto& rest) { RunSqlCommand(rest, std::cout); }},
        {"set-password", [](const auto& rest) { RunSetPasswordCommand(rest, std::cin, std::cout); }},
        {"demo", [](const auto& rest) { RunDemoCommand(rest, std::cout); }},
        {"server-dictionary", [](const auto& rest) { RunServerDictionaryCommand(rest, std::cout); }},
    };
    if (words.empty() || !commands.count(words.front()))
        throw UsageError(words.empty() ? "no command given" : "unknown command '" + words.front() + "'");
    commands.at(words.front())({words.begin() + 1, words.end()});
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("Tolvane");

    try {
        return Dispatch({argv + 1, argv + argc});
    } catch (const UsageError& error) {
        std::cerr << "tolvane-cli: " << error.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << WithFullStop(error.what()) << std::endl;
        return 1;
    }
}
