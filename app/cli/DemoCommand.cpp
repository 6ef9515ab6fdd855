/*
 * Describes the demo command's options and runs it: the arguments are checked first, then turned
 * into a transaction count, a seed and an optional server, and passed to CreateDemoRoot, which
 * does the creating. A wrong argument found by these checks throws UsageError before anything is
 * created. Without a named server the optional stays empty; with one, it also carries a callback
 * that prepares the login of a connection.
 */
#include "app/cli/DemoCommand.h"

#include "app/cli/PasswordOption.h"
#include "app/cli/ServerOptions.h"
#include "cmdline/UsageError.h"
#include "db/FilePaths.h"
#include "db/TDbConnection.h"
#include "demo/DemoRoot.h"
#include "practice/PracticeLogin.h"

const CommandSyntax& DemoSyntax()
{
    // The lambda runs once, on the first call. It is needed because the server, prefix and
    // password rows are appended to the options after the literal part; their order here is their
    // order in the table.
    static const CommandSyntax syntax = [] {
        CommandSyntax command = {
            {{"tolvane-cli demo",
              {"DIR [--transactions N] [--seed S]", "[--host HOST [--port PORT] [--sslmode MODE]",
               " [--database-prefix TEXT] [--password-file FILE]]"}}},
            "creates a demo root data directory",
            "Creates a root data directory DIR (missing or empty) with two demo practices\n"
            "full of orphans, and prints each practice: its name, its transactions and its\n"
            "data dictionary. The same N and S give the same practices. A demo that\n"
            "fails part-way takes away what it made.\n"
            "\n"
            "With --host the practices go on a PostgreSQL server: DIR gets the practice\n"
            "list and a server dictionary per practice, and the tables go into the\n"
            "databases tolvane_demo_aldergrove and tolvane_demo_birchwood, which must\n"
            "exist, be empty and be owned by the role \"user\".",
            {
                {"--transactions", "N",
                 "transactions of the first practice, at most " + std::to_string(kDemoMaxTransactions) +
                     ";\nthe second gets a tenth (default " + std::to_string(kDemoDefaultTransactions) + ")"},
                {"--seed", "S",
                 "the seed the practices are made from (default " + std::to_string(kDemoDefaultSeed) + ")"},
            },
        };
        for (const OptionSyntax& row : ServerOptionRows()) command.options.push_back(row);
        command.options.push_back(
            {"--database-prefix", "TEXT", "the start of the databases' names on the server\n(default tolvane_demo_)"});
        command.options.push_back(PasswordFileOption());
        return command;
    }();
    return syntax;
}

void RunDemoCommand(const Arguments& arguments, std::ostream& out)
{
    if (arguments.Positional().empty()) throw UsageError("demo needs the directory to create");
    // Names the first surplus word: for "demo a b c" that is 'b'.
    if (arguments.Positional().size() > 1) throw UsageError("unexpected word '" + arguments.Positional()[1] + "'");
    const long long transactions = arguments.Number("--transactions", kDemoDefaultTransactions);
    // Number() has already refused negative values, so the lower bound catches 0. The check is
    // made on the long long, before the value is narrowed to int for CreateDemoRoot.
    if (transactions < 1 || transactions > kDemoMaxTransactions)
        throw UsageError("--transactions needs a number from 1 to " + std::to_string(kDemoMaxTransactions));
    // The cast to unsigned cannot wrap, because Number() returns no negative value for an option
    // and the largest it can read is that of a long long.
    const auto seed = static_cast<std::uint64_t>(arguments.Number("--seed", kDemoDefaultSeed));

    std::optional<DemoServer> server;
    if (NamesServer(arguments)) {
        // The callback holds arguments by reference, which is valid as long as this function runs;
        // a copy of it must not be kept beyond that. It sets up the login before it presents the
        // password.
        server = DemoServer{ServerFromOptions(arguments), "tolvane_demo_", [&arguments](TDbConnection& connection) {
                                SetUpPracticeLogin(connection);
                                PresentPassword(arguments, connection);
                            }};
        // Keeps the default prefix set just above unless the option was given.
        server->databasePrefix = arguments.Value("--database-prefix").value_or(server->databasePrefix);
    } else if (arguments.Value("--database-prefix")) {
        // Without a server the prefix would have no effect, so it is refused rather than ignored.
        throw UsageError("--database-prefix goes with --host");
    }

    // The practices are printed only after CreateDemoRoot has returned, so a creation that throws
    // prints none of them. The fields are separated by tabs, one practice to a line.
    for (const DemoPracticeSummary& practice :
         CreateDemoRoot(PathFromUtf8(arguments.Positional().front()), static_cast<int>(transactions), seed, server))
        out << practice.datasetName << "\t" << practice.transactions << " transactions\t" << practice.dictionaryPath
            << "\n";
}
