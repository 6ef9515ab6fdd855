/*
 * Settles command lines that need no further work and gives their exit code, or nullopt when the
 * program should go on. The functions that take raw words catch UsageError themselves;
 * AnswerHelpOrVersion gets words already read, so its caller handles that error.
 */
#include "cmdline/ProgramAnswers.h"

#include "cmdline/CommandLine.h"
#include "cmdline/HelpText.h"

#include <iostream>

namespace {
const char* const kVersionOption = "--version";
}

OptionSyntax VersionOption() { return {kVersionOption, "", "prints the version"}; }

int ReportUsageError(const CommandSyntax& syntax, const UsageError& error)
{
    // Keeps earlier output ahead of the problem when both streams go to one terminal.
    std::cout.flush();
    std::cerr << ProgramName(syntax) << ": " << error.what() << "\n" << HelpText(syntax) << std::flush;
    return kExitUsage;
}

std::optional<int> AnswerHelpOrVersion(const CommandSyntax& syntax, const Arguments& arguments)
{
    // Help wins when both options are given.
    if (arguments.Flag(kHelpOption))
        std::cout << HelpText(syntax) << std::flush;
    else if (arguments.Flag(kVersionOption))
        std::cout << VersionText(syntax) << std::flush;
    else
        return std::nullopt;
    return kExitDone;
}

std::optional<int> AnswerCommandLine(const CommandSyntax& syntax, const std::vector<std::string>& words)
{
    try {
        const Arguments arguments = ReadCommandLine(syntax, words);
        if (const auto answered = AnswerHelpOrVersion(syntax, arguments)) return answered;
        // Checked after the help, so --help beside a stray word still prints the help; the throw
        // is caught just below.
        if (!arguments.Positional().empty())
            throw UsageError("unexpected word '" + arguments.Positional().front() + "'");
        return std::nullopt;
    } catch (const UsageError& error) {
        return ReportUsageError(syntax, error);
    }
}

bool AsksForHelpOrVersion(const CommandSyntax& syntax, const std::vector<std::string>& words)
{
    try {
        const Arguments arguments = ReadCommandLine(syntax, words);
        return arguments.Flag(kHelpOption) || arguments.Flag(kVersionOption);
    } catch (const UsageError&) {
        return false;
    }
}
