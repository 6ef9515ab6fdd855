/*
 * Cuts "tolvane-cli fix" down to "tolvane-cli"; an empty usage table throws.
 */
#include "cmdline/CommandSyntax.h"

std::string ProgramName(const CommandSyntax& syntax)
{
    const std::string& invocation = syntax.usage.at(0).invocation;
    return invocation.substr(0, invocation.find(' '));
}
