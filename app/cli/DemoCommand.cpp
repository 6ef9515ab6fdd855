#include "app/cli/DemoCommand.h"

#include "cmdline/UsageError.h"
#include "demo/DemoRoot.h"

#include <climits>

const CommandSyntax& DemoSyntax()
{
    static const CommandSyntax syntax = {
        {{"tolvane-cli demo", {"DIR [--transactions N] [--seed S]"}}},
        "creates a demo root data directory",
        "Creates a root data directory DIR (missing or empty) with two demo practices\n"
        "full of orphans, and prints each practice: its name, its transactions and its\n"
        "data dictionary. The same N and S give the same practices.",
        {
            {"--transactions", "N",
             "transactions of the first practice, the second gets a tenth\n(default " +
                 std::to_string(kDemoDefaultTransactions) + ")"},
            {"--seed", "S", "the seed the practices are made from (default " + std::to_string(kDemoDefaultSeed) + ")"},
        },
    };
    return syntax;
}

void RunDemoCommand(const Arguments& arguments, std::ostream& out)
{
    if (arguments.Positional().empty()) throw UsageError("demo needs the directory to create");
    if (arguments.Positional().size() > 1) throw UsageError("unexpected word '" + arguments.Positional()[1] + "'");
    const long long transactions = arguments.Number("--transactions", kDemoDefaultTransactions);
    if (transactions < 1 || transactions > INT_MAX)
        throw UsageError("--transactions needs a number from 1 to " + std::to_string(INT_MAX));
    const auto seed = static_cast<std::uint64_t>(arguments.Number("--seed", kDemoDefaultSeed));

    for (const DemoPracticeSummary& practice :
         CreateDemoRoot(arguments.Positional().front(), static_cast<int>(transactions), seed))
        out << practice.datasetName << "\t" << practice.transactions << " transactions\t" << practice.dictionaryPath
            << "\n";
}
