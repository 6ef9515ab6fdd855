/*
 * Builds a QCommandLineParser from the syntax table, lets it parse the words, and copies the
 * outcome into an Arguments with the dashes back on the option names. Text crosses into Qt and
 * back as Latin-1, one character per byte. Whatever the parser refuses leaves as a UsageError
 * worded by Problem; repeated values are refused afterwards, while copying.
 */
#include "cmdline/CommandLine.h"

#include "cmdline/UsageError.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <cctype>

namespace {

// Each byte becomes one character and back, so that no word is changed by
// decoding; option names are ASCII and match as usual.
QString FromBytes(const std::string& word)
{
    return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}
std::string ToBytes(const QString& text) { return text.toLatin1().toStdString(); }

// "--root" as QCommandLineParser names it: "root".
QString NameWithoutDashes(const std::string& name) { return FromBytes(name.substr(name.find_first_not_of('-'))); }

// How the user wrote an option QCommandLineParser names "x" or "root".
std::string AsWritten(const QString& name) { return (name.size() == 1 ? "-" : "--") + ToBytes(name); }

void AddOptions(QCommandLineParser& parser, const CommandSyntax& syntax)
{
    // Both names belong to one option, so asking the parser for the long one also finds -h.
    parser.addOption(
        QCommandLineOption(QStringList{NameWithoutDashes(kHelpShortOption), NameWithoutDashes(kHelpOption)}));
    for (const OptionSyntax& option : syntax.options) {
        QCommandLineOption parserOption(NameWithoutDashes(option.name));
        // The value name is what makes the parser expect a value; an option without one is a flag.
        if (!option.valueName.empty()) parserOption.setValueName(FromBytes(option.valueName));
        parser.addOption(parserOption);
    }
}

std::string Problem(const QCommandLineParser& parser)
{
    // Looked at before errorText, so that the name can be shown with its dashes: "x" as "-x",
    // "root" as "--root".
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) return "unknown option " + AsWritten(unknown.front());
    // Such as "Missing value after '--root'.", written as the other problems are.
    std::string problem = ToBytes(parser.errorText());
    if (!problem.empty() && problem.back() == '.') problem.pop_back();
    if (!problem.empty())
        problem.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(problem.front())));
    return problem;
}

}  // namespace

Arguments ReadCommandLine(const CommandSyntax& syntax, const std::vector<std::string>& words)
{
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(syntax.optionsAfterPositionals
                                                      ? QCommandLineParser::ParseAsOptions
                                                      : QCommandLineParser::ParseAsPositionalArguments);
    AddOptions(parser, syntax);
    // The parser takes the first entry for the program name and skips it; without this one the
    // first real word would be lost.
    QStringList arguments = {FromBytes(ProgramName(syntax))};
    for (const std::string& word : words) arguments.append(FromBytes(word));
    // parse reports failure by its result, where process would print a message and end the program
    // itself.
    if (!parser.parse(arguments)) throw UsageError(Problem(parser));

    std::set<std::string> flags;
    // Help is not in syntax.options, so the loop below would miss it.
    if (parser.isSet(NameWithoutDashes(kHelpOption))) flags.insert(kHelpOption);
    std::vector<std::pair<std::string, std::string>> values;
    for (const OptionSyntax& option : syntax.options) {
        const QString name = NameWithoutDashes(option.name);
        if (!parser.isSet(name)) continue;
        if (option.valueName.empty()) {
            flags.insert(option.name);
            continue;
        }
        const QStringList given = parser.values(name);
        // Only values are refused when repeated; a repeated flag simply lands in the set once.
        if (given.size() > 1) throw UsageError(option.name + " is given twice");
        values.emplace_back(option.name, ToBytes(given.front()));
    }
    std::vector<std::string> positional;
    for (const QString& word : parser.positionalArguments()) positional.push_back(ToBytes(word));
    return Arguments(std::move(flags), std::move(values), std::move(positional));
}
