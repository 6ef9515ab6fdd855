/*
 * Makes a server dictionary from the options, writes it at the one path given and prints that
 * path. The checks for a missing path, host or database come before WriteServerDictionary, so
 * these usage errors leave no file behind.
 */
#include "app/cli/ServerDictionaryCommand.h"

#include "app/cli/ServerOptions.h"
#include "cmdline/UsageError.h"

const CommandSyntax& ServerDictionarySyntax()
{
    static const CommandSyntax syntax = [] {
        CommandSyntax command = {
            {{"tolvane-cli server-dictionary", {"PATH --host HOST --database NAME", "[--port PORT] [--sslmode MODE]"}}},
            "writes a server dictionary for a practice on a server",
            "Writes a server dictionary at PATH (a practice's MWDDF.ADD) naming an existing\n"
            "database on a PostgreSQL server, and prints PATH. It never replaces a file:\n"
            "a dictionary already at PATH is an error. The login is the practice's user\n"
            "and dictionary password; no password is ever written.",
            ServerOptionRows(),
        };
        // Added here because ServerOptionRows holds only the options that describe the server
        // itself.
        command.options.push_back({"--database", "NAME", "the practice's database on the server"});
        return command;
    }();
    return syntax;
}

void RunServerDictionaryCommand(const Arguments& arguments, std::ostream& out)
{
    if (arguments.Positional().size() != 1) throw UsageError("server-dictionary needs the path to write");
    ServerDictionary dictionary = ServerFromOptions(arguments);
    // A missing --database and an empty one both become an empty name, so one check refuses both.
    dictionary.database = arguments.Value("--database").value_or("");
    if (dictionary.database.empty()) throw UsageError("--database needs the name of the practice's database");

    const std::string& path = arguments.Positional().front();
    WriteServerDictionary(path, dictionary);
    // Reached only when the writing did not throw, so a printed path means a written file.
    out << path << "\n";
}
