#include "app/cli/CompletionCommand.h"

#include "cmdline/CommandLine.h"
#include "cmdline/UsageError.h"

namespace {

const char* const kShell = "bash";

// How a value is completed, by what the help calls it: folders for DIR,
// files and folders for PATH and FILE, nothing for any other value.
std::string ValueCompletion(const std::string& valueName)
{
    if (valueName == "DIR") return "dirs";
    if (valueName == "PATH" || valueName == "FILE") return "files";
    return "none";
}

// One `case` branch of the script: the command's options, and for each
// option that takes a value, how that value is completed.
std::string CommandBranch(const NamedCommand& command)
{
    std::string options = std::string(kHelpOption);
    std::string values;
    for (const OptionSyntax& option : command.syntax->options) {
        options += " " + option.name;
        if (!option.valueName.empty()) values += " " + option.name + "=" + ValueCompletion(option.valueName);
    }
    return "    " + command.name + ") options=\"" + options + "\"; values=\"" + values.substr(values.empty() ? 0 : 1) +
           "\" ;;\n";
}

const char* const kScriptStart = "# bash completion for tolvane-cli, written by `tolvane-cli completion bash`\n"
                                 "# from the program's own command tables.\n"
                                 "_tolvane_cli() {\n"
                                 "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"\" command=\"${COMP_WORDS[1]}\"\n"
                                 "  [ \"$COMP_CWORD\" -gt 0 ] && prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
                                 "  COMPREPLY=()\n";

const char* const kScriptEnd = "  esac\n"
                               "  local value\n"
                               "  for value in $values; do\n"
                               "    if [ \"$prev\" = \"${value%%=*}\" ]; then\n"
                               "      case \"${value#*=}\" in\n"
                               "      dirs) COMPREPLY=($(compgen -d -- \"$cur\")) ;;\n"
                               "      files) COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
                               "      esac\n"
                               "      return 0\n"
                               "    fi\n"
                               "  done\n"
                               "  case \"$cur\" in\n"
                               "  -*) COMPREPLY=($(compgen -W \"$options\" -- \"$cur\")) ;;\n"
                               "  *) COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
                               "  esac\n"
                               "}\n"
                               "complete -o filenames -F _tolvane_cli tolvane-cli\n";

}  // namespace

const CommandSyntax& CompletionSyntax()
{
    static const CommandSyntax syntax = {
        {{"tolvane-cli completion", {kShell}}},
        "prints the bash completion script",
        "Prints a script that completes tolvane-cli's commands, options and file\n"
        "names in bash. The Debian package installs it; elsewhere, load it with\n"
        "  source <(tolvane-cli completion bash)",
        {},
    };
    return syntax;
}

void RunCompletionCommand(const Arguments& arguments, const std::vector<NamedCommand>& commands, std::ostream& out)
{
    if (arguments.Positional().size() != 1 || arguments.Positional().front() != kShell)
        throw UsageError("completion needs the shell, which is bash");
    std::string names;
    for (const NamedCommand& command : commands) names += (names.empty() ? "" : " ") + command.name;
    out << kScriptStart;
    out << "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
        << "    COMPREPLY=($(compgen -W \"" << names << " --help --version\" -- \"$cur\"))\n"
        << "    return 0\n"
        << "  fi\n"
        << "  local options=\"\" values=\"\"\n"
        << "  case \"$command\" in\n";
    for (const NamedCommand& command : commands) out << CommandBranch(command);
    out << "    *) return 0 ;;\n";
    out << kScriptEnd;
    out.flush();
}
