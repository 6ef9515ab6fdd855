// A command line of one of Tolvane's programs, as data: how its usage line
// reads, what the command does, and one row per option. Each command keeps
// its table next to the code that runs it; the parser (CommandLine.h) reads
// words by it and the help (HelpText.h) is written from it. Every command
// also takes -h and --help, which are not listed in its table.
#pragma once

#include <string>
#include <vector>

struct OptionSyntax {
    std::string name;       // with its dashes, as the user writes it: "--root"
    std::string valueName;  // what the value is called in the help ("DIR"); empty for an option without a value
    // For the help: one or more lines (separated by '\n'), each short enough
    // to stand beside the option names within 80 columns.
    std::string description;
    // The only values the option takes, when there are only a few (for the
    // shell's completion); empty when any value of its kind will do.
    std::vector<std::string> choices = {};
};

// One form of the usage line: "tolvane-cli fix" followed by its arguments,
// which may take more than one line; the help aligns the further lines
// under the first.
struct UsageForm {
    std::string invocation;              // the program, and the command if any: "tolvane-cli fix"
    std::vector<std::string> arguments;  // what follows, one entry a line: "[--root DIR] ..."
};

struct CommandSyntax {
    std::vector<UsageForm> usage;
    std::string summary;      // one line, for a list of commands
    std::string description;  // what the command does: paragraphs of lines within 80 columns
    std::vector<OptionSyntax> options;
    // Whether an option may follow a positional word. When not, every word
    // from the first positional one on is positional, "--" included: a
    // statement that starts with "--" stays a statement.
    bool optionsAfterPositionals = true;
    // The only words an argument may be (for the shell's completion); empty
    // when an argument is a file name.
    std::vector<std::string> argumentChoices = {};
};

// The program name: the first word of the first usage form.
std::string ProgramName(const CommandSyntax& syntax);
