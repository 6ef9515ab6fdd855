#include "app/cli/ServerDictionaryCommand.h"

#include "app/cli/CliError.h"
#include "app/cli/ServerOptions.h"

void RunServerDictionaryCommand(const std::vector<std::string>& words, std::ostream& out)
{
    std::set<std::string> valued = kServerOptions;
    valued.insert("--database");
    const Arguments arguments(words, {}, valued);
    if (arguments.Positional().size() != 1) throw UsageError("server-dictionary needs the path to write");
    ServerDictionary dictionary = ServerFromOptions(arguments);
    dictionary.database = arguments.Value("--database").value_or("");
    if (dictionary.database.empty()) throw UsageError("--database needs the name of the practice's database");

    const std::string& path = arguments.Positional().front();
    WriteServerDictionary(path, dictionary);
    out << path << "\n";
}
