#include "app/cli/DemoCommand.h"

#include "app/cli/Arguments.h"
#include "app/cli/CliError.h"
#include "demo/DemoRoot.h"

#include <climits>

void RunDemoCommand(const std::vector<std::string>& words, std::ostream& out)
{
    const Arguments arguments(words, {}, {"--transactions", "--seed"});
    if (arguments.Positional().size() != 1) throw UsageError("demo needs the directory to create");
    const long long transactions = arguments.Number("--transactions", kDemoDefaultTransactions);
    if (transactions < 1 || transactions > INT_MAX)
        throw UsageError("--transactions needs a number from 1 to " + std::to_string(INT_MAX));
    const auto seed = static_cast<std::uint64_t>(arguments.Number("--seed", kDemoDefaultSeed));

    for (const DemoPracticeSummary& practice :
         CreateDemoRoot(arguments.Positional().front(), static_cast<int>(transactions), seed))
        out << practice.datasetName << "\t" << practice.transactions << " transactions\t" << practice.dictionaryPath
            << "\n";
}
