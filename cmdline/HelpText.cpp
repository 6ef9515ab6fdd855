/*
 * Lays out the help as plain text, in columns measured from the syntax table. HelpText joins the
 * usage forms, the description and the option rows, and the longest option name decides where all
 * the descriptions start. Widths are counted in bytes, so names outside ASCII would upset the
 * alignment.
 */
#include "cmdline/HelpText.h"

#include "cmdline/CommandLine.h"
#include "cmdline/ProgramIdentity.h"

#include <algorithm>

namespace {

const char* const kUsagePrefix = "usage: ";
const char* const kOptionIndent = "  ";
const std::size_t kGapBeforeDescription = 2;

const OptionSyntax kHelpRow = {std::string(kHelpShortOption) + ", " + kHelpOption, "", "shows this help"};

std::string Spaces(std::size_t count) { return std::string(count, ' '); }

// "--root DIR"
std::string Names(const OptionSyntax& option)
{
    return option.valueName.empty() ? option.name : option.name + " " + option.valueName;
}

// `text`, its lines after the first indented by `indent`.
std::string Indented(const std::string& text, std::size_t indent)
{
    std::string indented;
    for (char c : text) {
        indented += c;
        if (c == '\n') indented += Spaces(indent);
    }
    return indented;
}

std::string OptionLines(const CommandSyntax& syntax)
{
    // A copy, so the help row can join without changing the command's table; it joins before the
    // width is measured, so it counts too.
    std::vector<OptionSyntax> rows = syntax.options;
    rows.push_back(kHelpRow);
    std::size_t width = 0;
    for (const OptionSyntax& row : rows) width = std::max(width, Names(row).size());
    // If "--transactions N" is the longest at 16 characters, descriptions start at column 2 + 16 +
    // 2 = 20.
    const std::size_t column = std::string(kOptionIndent).size() + width + kGapBeforeDescription;

    std::string lines;
    for (const OptionSyntax& row : rows) {
        const std::string names = kOptionIndent + Names(row);
        lines += names + Spaces(column - names.size()) + Indented(row.description, column) + "\n";
    }
    return lines;
}

// "usage: " and the usage forms, one after another.
std::string UsageLines(const CommandSyntax& syntax)
{
    const std::size_t indent = std::string(kUsagePrefix).size();
    std::string lines;
    for (const UsageForm& form : syntax.usage) {
        lines += (lines.empty() ? std::string(kUsagePrefix) : Spaces(indent)) + form.invocation;
        // For "tolvane-cli fix" this is 7 + 15 + 1 = 23, where the first argument line begins.
        const std::size_t argumentColumn = indent + form.invocation.size() + 1;
        for (std::size_t i = 0; i < form.arguments.size(); ++i)
            lines += (i == 0 ? std::string(" ") : Spaces(argumentColumn)) + form.arguments[i] + "\n";
        // The loop ends a line per argument entry, so a form without arguments still needs its
        // line end.
        if (form.arguments.empty()) lines += "\n";
    }
    return lines;
}

}  // namespace

std::string HelpText(const CommandSyntax& syntax)
{
    return UsageLines(syntax) + "\n" + syntax.description + "\n\nOptions:\n" + OptionLines(syntax);
}

std::string VersionText(const CommandSyntax& syntax) { return ProgramName(syntax) + " " + kTolvaneVersion + "\n"; }
