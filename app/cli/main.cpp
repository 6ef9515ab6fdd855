// tolvane-cli: the repair run and a few administration commands for servers,
// scheduled jobs and scripts.
#include "app/cli/CompletionCommand.h"
#include "app/cli/DemoCommand.h"
#include "app/cli/FixCommand.h"
#include "app/cli/MoveToServerCommand.h"
#include "app/cli/PasswordCommand.h"
#include "app/cli/PlaceholdersCommand.h"
#include "app/cli/ServerDictionaryCommand.h"
#include "app/cli/SqlCommand.h"
#include "cmdline/CommandLine.h"
#include "cmdline/ProgramAnswers.h"
#include "cmdline/ProgramWords.h"
#include "cmdline/StandardStreams.h"
#include "db/ErrorText.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>

namespace {

// One row of the command table. The syntax is held by reference, so the object behind it must
// outlive the table, as the function-local static in SqlSyntax does.
struct Command {
    std::string name;
    const CommandSyntax& syntax;
    std::function<int(const Arguments&)> run;  // gives the exit code
    // Answers a command line that was not understood in the command's own
    // way, after the usage message (check --nagios); or gives nothing, and
    // the program exits kExitUsage.
    std::function<std::optional<int>(const std::vector<std::string>&, const std::string&)> answerUsageError = {};
};

// A command that ends with kExitDone whenever it returns (an error throws).
template <typename Run>
std::function<int(const Arguments&)> Done(Run run)
{
    // Captures its own copy of the callable, so the returned function stays usable after Done's
    // argument is gone.
    return [run](const Arguments& arguments) {
        run(arguments);
        return kExitDone;
    };
}

// Declared ahead because the completion row below calls it, while its body walks Commands(). The
// call sits inside a lambda that runs only once the table is built; calling it while the rows are
// being made would re-enter the initialization of the static.
std::vector<NamedCommand> NamedCommands();

// The commands, in the order the help lists them.
const std::vector<Command>& Commands()
{
    // Built on the first call and const from then on, so references to its rows stay valid until
    // the program ends.
    static const std::vector<Command> commands = {
        {"fix", FixSyntax(), [](const Arguments& arguments) { return RunFixCommand(arguments, std::cout, std::cerr); }},
        {"check", CheckSyntax(),
         [](const Arguments& arguments) { return RunCheckCommand(arguments, std::cout, std::cerr); },
         [](const std::vector<std::string>& words, const std::string& error) {
             return AnswerCheckUsageError(words, error, std::cout);
         }},
        {"placeholders", PlaceholdersSyntax(),
         [](const Arguments& arguments) { return RunPlaceholdersCommand(arguments, std::cout, std::cerr); }},
        {"sql", SqlSyntax(), Done([](const Arguments& arguments) { RunSqlCommand(arguments, std::cout); })},
        {"set-password", SetPasswordSyntax(),
         Done([](const Arguments& arguments) { RunSetPasswordCommand(arguments, std::cin, std::cout); })},
        {"demo", DemoSyntax(), Done([](const Arguments& arguments) { RunDemoCommand(arguments, std::cout); })},
        {"server-dictionary", ServerDictionarySyntax(),
         Done([](const Arguments& arguments) { RunServerDictionaryCommand(arguments, std::cout); })},
        {"move-to-server", MoveToServerSyntax(),
         Done([](const Arguments& arguments) { RunMoveToServerCommand(arguments, std::cout, std::cerr); })},
        {"completion", CompletionSyntax(),
         Done([](const Arguments& arguments) { RunCompletionCommand(arguments, NamedCommands(), std::cout); })},
    };
    return commands;
}

std::vector<NamedCommand> NamedCommands()
{
    std::vector<NamedCommand> named;
    // The pointer leads to the syntax object itself, not to a copy in the row, because the member
    // is a reference.
    for (const Command& command : Commands()) named.push_back({command.name, &command.syntax});
    return named;
}

const char* const kProgramDescription =
    "Repairs orphaned references in a practice's database, as the Tolvane window\n"
    "does, and a few administration commands. tolvane-cli COMMAND --help tells more.\n"
    "\n"
    "Commands:\n";

const char* const kExitCodes = "\n"
                               "Exit codes: 0 done, 1 an error (its text on standard error), 2 a command line\n"
                               "that was not understood, 3 orphans found (check only), 4 damage found: the\n"
                               "practice needs more than Tolvane can give (check only).";

// The program's own syntax: a command and its words, or --help or --version.
const CommandSyntax& ProgramSyntax()
{
    // Put together once from the command table, so a new row there shows up in the program's help
    // without a change here.
    static const CommandSyntax syntax = [] {
        CommandSyntax program{{}, "", kProgramDescription, {VersionOption()}, false};
        std::size_t width = 0;
        // The longest name sets the column where the summaries start. With "server-dictionary" (17
        // characters) the width is 17, so "fix" is followed by 17 + 2 - 3 = 16 blanks.
        for (const Command& command : Commands()) width = std::max(width, command.name.size());
        for (const Command& command : Commands()) {
            program.usage.insert(program.usage.end(), command.syntax.usage.begin(), command.syntax.usage.end());
            program.description +=
                "  " + command.name + std::string(width + 2 - command.name.size(), ' ') + command.syntax.summary + "\n";
        }
        program.usage.push_back({"tolvane-cli", {"COMMAND --help"}});
        program.usage.push_back({"tolvane-cli", {"--help | --version"}});
        program.description += kExitCodes;
        return program;
    }();
    return syntax;
}

// Reads the words after the command's name by that command's own syntax and gives the exit code.
// Errors other than UsageError pass through to main.
int RunCommand(const Command& command, const std::vector<std::string>& words)
{
    // The run itself is inside the try as well: a UsageError thrown by a command, such as
    // RunSqlCommand's for a missing statement, is reported with that command's usage, not the
    // program's.
    try {
        const Arguments arguments = ReadCommandLine(command.syntax, words);
        // Comes before the run, so that help is given without the words the command would
        // otherwise insist on.
        if (const auto answered = AnswerHelpOrVersion(command.syntax, arguments)) return *answered;
        return command.run(arguments);
    } catch (const UsageError& error) {
        const int code = ReportUsageError(command.syntax, error);
        // Calling an empty std::function would throw, so commands without an answer of their own
        // stop here.
        if (!command.answerUsageError) return code;
        // Gets the raw words, since no Arguments exist when the reading itself failed. An empty
        // answer falls back to the code of the usage report.
        return command.answerUsageError(words, error.what()).value_or(code);
    }
}

// Finds the command named by the first positional word and hands it the rest. Only errors made
// before a command is chosen are reported with the program's own syntax.
int Dispatch(const std::vector<std::string>& words)
{
    try {
        const Arguments arguments = ReadCommandLine(ProgramSyntax(), words);
        if (const auto answered = AnswerHelpOrVersion(ProgramSyntax(), arguments)) return *answered;
        const std::vector<std::string>& positional = arguments.Positional();
        // Also keeps front() and begin() + 1 below within the vector.
        if (positional.empty()) throw UsageError("no command given");
        // Names must match exactly, case included. For a command given alone the remaining words
        // are an empty list, which the command judges for itself.
        for (const Command& command : Commands())
            if (command.name == positional.front())
                return RunCommand(command, {positional.begin() + 1, positional.end()});
        throw UsageError("unknown command '" + positional.front() + "'");
    } catch (const UsageError& error) {
        return ReportUsageError(ProgramSyntax(), error);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    PrepareStandardStreams();
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("Tolvane");

    try {
        // Usage errors have already become exit codes in here; what reaches the handler below is a
        // failure of the work itself.
        return Dispatch(ProgramWords(argc, argv));
    } catch (const std::exception& error) {
        // Results printed so far go out ahead of the error text when both streams end in the same
        // place.
        std::cout.flush();
        std::cerr << WithFullStop(error.what()) << std::endl;
        return kExitError;
    }
}
