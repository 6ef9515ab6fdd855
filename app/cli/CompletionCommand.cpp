/*
 * Writes a bash script in pieces: a header, a shell function that offers candidates, and a
 * completion function with one case branch per command. The branches are generated from the same
 * syntax tables that describe the options, while the text around them is fixed. The pieces share
 * shell variables: the start sets cur, prev and command, the branches fill options, arguments and
 * choices, and the end reads those to offer something. They therefore have to be written in the
 * order RunCompletionCommand uses.
 */
#include "app/cli/CompletionCommand.h"

#include "cmdline/CommandLine.h"
#include "cmdline/UsageError.h"

namespace {

const char* const kShell = "bash";

// The words, separated by blanks.
std::string Joined(const std::vector<std::string>& words)
{
    std::string joined;
    for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// How the script offers an option's value: its choices, folders for DIR,
// files and folders for PATH and FILE, and nothing for any other value.
std::string ValueOffer(const OptionSyntax& option)
{
    // A fixed list of choices wins over the value's name. Each result ends in "; " because
    // CommandBranch puts "return 0" straight after it.
    if (!option.choices.empty()) return "_tolvane_cli_offer words \"$cur\" \"" + Joined(option.choices) + "\"; ";
    if (option.valueName == "DIR") return "_tolvane_cli_offer dirs \"$cur\"; ";
    if (option.valueName == "PATH" || option.valueName == "FILE") return "_tolvane_cli_offer files \"$cur\"; ";
    // The branch is then left with only "return 0", so COMPREPLY stays empty and no file names are
    // suggested for a free value such as a number.
    return "";
}

// One `case` branch of the script: the value of each of the command's
// options that takes one, the command's options, and its arguments.
std::string CommandBranch(const NamedCommand& command)
{
    // The inner case looks at the word before the cursor. When that is an option taking a value,
    // the branch offers the value and returns; otherwise control falls through to the assignment
    // of options and on to the script's end. An option --backup with the value DIR gives:
    // --backup) _tolvane_cli_offer dirs "$cur"; return 0 ;;
    std::string branch = "  " + command.name + ")\n    case \"$prev\" in\n";
    std::vector<std::string> options = {kHelpOption};
    for (const OptionSyntax& option : command.syntax->options) {
        options.push_back(option.name);
        if (!option.valueName.empty()) branch += "    " + option.name + ") " + ValueOffer(option) + "return 0 ;;\n";
    }
    branch += "    esac\n    options=\"" + Joined(options) + "\"";
    // Overrides the defaults that RunCompletionCommand writes before the case (arguments=files, no
    // choices), so a command with fixed arguments offers those words instead of files.
    if (!command.syntax->argumentChoices.empty())
        branch += "; arguments=words; choices=\"" + Joined(command.syntax->argumentChoices) + "\"";
    return branch + " ;;\n";
}

// Each candidate becomes one element of COMPREPLY, blanks and all (bash's
// -o filenames quotes them as it inserts one).
const char* const kOfferFunction = "# _tolvane_cli_offer KIND WORD [CHOICES]: offers what completes WORD, each\n"
                                   "# candidate whole: folders (dirs), files and folders (files), or CHOICES (words).\n"
                                   "_tolvane_cli_offer() {\n"
                                   "  case \"$1\" in\n"
                                   "  dirs) mapfile -t COMPREPLY < <(compgen -d -- \"$2\") ;;\n"
                                   "  files) mapfile -t COMPREPLY < <(compgen -f -- \"$2\") ;;\n"
                                   "  words) mapfile -t COMPREPLY < <(compgen -W \"$3\" -- \"$2\") ;;\n"
                                   "  esac\n"
                                   "}\n"
                                   "\n";

const char* const kScriptStart = "# bash completion for tolvane-cli, written by `tolvane-cli completion bash`\n"
                                 "# from the program's own command tables.\n"
                                 "\n";

const char* const kCompletionStart =
    "_tolvane_cli() {\n"
    "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"\" command=\"${COMP_WORDS[1]}\"\n"
    "  [ \"$COMP_CWORD\" -gt 0 ] && prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
    "  COMPREPLY=()\n";

// An unknown command returns without an offer. For a known one, a word starting with "-" is
// completed from options, and another word by the kind held in arguments, which is passed on as
// the first parameter of _tolvane_cli_offer.
const char* const kScriptEnd = "  *) return 0 ;;\n"
                               "  esac\n"
                               "  case \"$cur\" in\n"
                               "  -*) _tolvane_cli_offer words \"$cur\" \"$options\" ;;\n"
                               "  *) _tolvane_cli_offer \"$arguments\" \"$cur\" \"$choices\" ;;\n"
                               "  esac\n"
                               "}\n"
                               "complete -o filenames -F _tolvane_cli tolvane-cli\n";

}  // namespace

const CommandSyntax& CompletionSyntax()
{
    // Built once, on the first call, and kept until the program ends, so the address of the
    // returned reference can be held in a NamedCommand.
    static const CommandSyntax syntax = {
        {{"tolvane-cli completion", {kShell}}},
        "prints the bash completion script",
        "Prints a script that completes tolvane-cli's commands, options and file\n"
        "names in bash. The Debian package installs it (bash-completion loads it);\n"
        "elsewhere, load it with\n"
        "  source <(tolvane-cli completion bash)",
        {},
        true,
        {kShell},
    };
    return syntax;
}

void RunCompletionCommand(const Arguments& arguments, const std::vector<NamedCommand>& commands, std::ostream& out)
{
    // The size is tested first, so front() is reached only when there is exactly one word.
    if (arguments.Positional().size() != 1 || arguments.Positional().front() != kShell)
        throw UsageError("completion needs the shell, which is bash");
    std::vector<std::string> names;
    names.reserve(commands.size());
    for (const NamedCommand& command : commands) names.push_back(command.name);
    out << kScriptStart << kOfferFunction << kCompletionStart;
    // Word 1 is the command itself, so it is completed from the names and the two global options
    // before the branches are reached. The local variables must precede the case, since the
    // branches assign to them.
    out << "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
        << "    _tolvane_cli_offer words \"$cur\" \"" << Joined(names) << " --help --version\"\n"
        << "    return 0\n"
        << "  fi\n"
        << "  local options=\"\" arguments=files choices=\"\"\n"
        << "  case \"$command\" in\n";
    for (const NamedCommand& command : commands) out << CommandBranch(command);
    out << kScriptEnd;
    out.flush();
}
