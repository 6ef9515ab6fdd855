#include "app/cli/DemoCommand.h"

#include "app/cli/Arguments.h"
#include "app/cli/CliError.h"
#include "app/cli/ServerOptions.h"
#include "db/TDbConnection.h"
#include "demo/DemoRoot.h"
#include "practice/PracticeLogin.h"

#include <climits>

void RunDemoCommand(const std::vector<std::string>& words, std::ostream& out)
{
    std::set<std::string> valued = kServerOptions;
    valued.insert({"--transactions", "--seed", "--database-prefix"});
    const Arguments arguments(words, {}, valued);
    if (arguments.Positional().size() != 1) throw UsageError("demo needs the directory to create");
    const long long transactions = arguments.Number("--transactions", kDemoDefaultTransactions);
    if (transactions < 1 || transactions > INT_MAX)
        throw UsageError("--transactions needs a number from 1 to " + std::to_string(INT_MAX));
    const auto seed = static_cast<std::uint64_t>(arguments.Number("--seed", kDemoDefaultSeed));

    std::optional<DemoServer> server;
    if (arguments.Value("--host")) {
        server = DemoServer{ServerFromOptions(arguments), "tolvane_demo_", [](TDbConnection& connection) {
                                SetUpPracticeLogin(connection);
                                PresentDictionaryPassword(connection);
                            }};
        server->databasePrefix = arguments.Value("--database-prefix").value_or(server->databasePrefix);
    } else if (arguments.Value("--port") || arguments.Value("--sslmode") || arguments.Value("--database-prefix")) {
        throw UsageError("--port, --sslmode and --database-prefix go with --host");
    }

    for (const DemoPracticeSummary& practice :
         CreateDemoRoot(arguments.Positional().front(), static_cast<int>(transactions), seed, server))
        out << practice.datasetName << "\t" << practice.transactions << " transactions\t" << practice.dictionaryPath
            << "\n";
}
