/*
 * Lists the placeholders left in one or more practices, as tab-separated lines or as one JSON
 * document. RunPlaceholdersCommand checks the options, then has ReadPractice open each chosen
 * practice in turn. ReadPractice turns a failure into text kept with the practice, so the loop
 * goes on to the next one. Lines are printed as soon as a practice has been read, while the JSON
 * waits for the last. Errors go to the notes in both forms, and one failed practice is enough for
 * kExitError.
 */
#include "app/cli/PlaceholdersCommand.h"

#include "app/cli/PasswordOption.h"
#include "app/cli/PracticeChoice.h"
#include "cmdline/ProgramAnswers.h"
#include "db/ErrorText.h"
#include "db/PracticeLocation.h"
#include "db/PrintableText.h"
#include "db/TDbConnection.h"
#include "repair/PlaceholderList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace {

const char* const kJsonOption = "--json";

// What was found in one practice, or why it could not be read.
struct PracticePlaceholders {
    PracticeToRun practice;
    // Filled in while the practice is being opened, so it can hold a path even when `error` is
    // set.
    OpenedPractice opened;
    std::vector<RemainingPlaceholder> placeholders;
    // Empty is taken to mean that the practice was read: the exit code and the JSON's failed count
    // both rest on it.
    std::string error;
};

// A std::exception from opening or reading ends up in `error` instead of leaving the function, so
// one bad practice does not stop the others.
PracticePlaceholders ReadPractice(const PracticeToRun& practice, const Arguments& arguments)
{
    PracticePlaceholders found{practice, {}, {}, {}};
    try {
        // Each practice gets a connection of its own, which is gone again before the next one is
        // opened.
        TDbConnection datapath("datapath");
        // `found.opened` is filled by reference, so a path noted before a throw is still there for
        // the JSON.
        OpenChosenPractice(datapath, practice, arguments, found.opened);
        // Assigned only when the whole list has been made: a practice that fails on the way has no
        // placeholders, not some of them.
        found.placeholders = ListRemainingPlaceholders(datapath);
    } catch (const std::exception& error) {
        found.error = WithFullStop(error.what());
    }
    return found;
}

// A count as a field: empty where no row of that table can name the placeholder.
std::string CountField(const std::optional<long long>& count) { return count ? std::to_string(*count) : ""; }

void PrintLines(const std::vector<RemainingPlaceholder>& placeholders, std::ostream& out)
{
    for (const RemainingPlaceholder& remaining : placeholders) {
        out << EscapedField(remaining.placeholder.table);
        // One field for each key value, so the date and the counts stand further right on the
        // lines of a table with more keys.
        for (const std::string& key : remaining.placeholder.keys) out << '\t' << EscapedField(key);
        // An empty date or count still gets its tab, so these four fields are there on every line:
        // counts of 0, none and 2 follow the date as tab, 0, tab, tab, 2.
        out << '\t' << EscapedField(remaining.inserted) << '\t' << CountField(remaining.transactions) << '\t'
            << CountField(remaining.cases) << '\t' << CountField(remaining.claims) << '\n';
    }
    // Sends the lines out before the caller writes this practice's error to the notes.
    out.flush();
}

// The size is passed along, so a zero byte in the text does not cut it short.
QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A QJsonValue made without a value is null, so an empty text is shown as null and not as "".
QJsonValue TextOrNull(const std::string& text) { return text.empty() ? QJsonValue() : QJsonValue(Text(text)); }

// A count of 0 stays 0; null is kept for a count that does not apply.
QJsonValue CountOrNull(const std::optional<long long>& count)
{
    return count ? QJsonValue(static_cast<qint64>(*count)) : QJsonValue();
}

QJsonObject PlaceholderJson(const RemainingPlaceholder& remaining)
{
    QJsonArray keys;
    for (const std::string& key : remaining.placeholder.keys) keys.append(Text(key));
    // QJsonObject keeps its members sorted by key, so the order written here is not the order
    // printed.
    return {
        {"table", Text(remaining.placeholder.table)}, {"keys", keys},
        {"inserted", TextOrNull(remaining.inserted)}, {"transactions", CountOrNull(remaining.transactions)},
        {"cases", CountOrNull(remaining.cases)},      {"claims", CountOrNull(remaining.claims)},
    };
}

QJsonObject PracticeJson(const PracticePlaceholders& found)
{
    // Where nothing was found, the data path as the list holds it.
    const std::string& dictionary = found.opened.dictionaryPath;
    // A data path without a dictionary is shown as a local place. A practice that failed before
    // either path was noted, such as one without a data path, goes to LocatePractice with an empty
    // dictionary.
    const PracticeLocation location = dictionary.empty() && !found.opened.missingDataPath.empty()
                                          ? PracticeLocation{"local", found.opened.missingDataPath}
                                          : LocatePractice(dictionary);
    QJsonArray placeholders;
    for (const RemainingPlaceholder& remaining : found.placeholders) placeholders.append(PlaceholderJson(remaining));
    return {
        {"practice", TextOrNull(found.practice.name)},
        {"dictionary", TextOrNull(dictionary)},
        {"engine", Text(location.engine)},
        {"location", Text(location.place)},
        {"placeholders", placeholders},
        {"error", TextOrNull(found.error)},
    };
}

// Without `every`, `practices` must hold an entry, since the first is taken unchecked;
// ChosenPractices returns exactly one for --practice and --dictionary.
void PrintJson(const std::vector<PracticePlaceholders>& practices, bool every, std::ostream& out)
{
    QJsonObject document;
    if (every) {
        QJsonArray all;
        int failed = 0;
        for (const PracticePlaceholders& found : practices) {
            all.append(PracticeJson(found));
            failed += found.error.empty() ? 0 : 1;
        }
        // Only this form has the practices array and the failed count; a single practice is
        // printed as the bare object, with its failure in "error".
        document = {{"practices", all}, {"failed", failed}};
    } else {
        document = PracticeJson(practices.front());
    }
    out << QJsonDocument(document).toJson(QJsonDocument::Indented).toStdString() << std::flush;
}

}  // namespace

const CommandSyntax& PlaceholdersSyntax()
{
    // Built on the first call and kept, so the reference handed out stays good for the rest of the
    // run.
    static const CommandSyntax syntax = [] {
        std::vector<OptionSyntax> options = PracticeChoiceOptions();
        options.push_back({kJsonOption, "",
                           "prints one JSON document instead of the lines: the\n"
                           "practice, each placeholder and the error, if any"});
        options.push_back(PasswordFileOption());
        return CommandSyntax{
            {{"tolvane-cli placeholders",
              {"[--root DIR] (--practice NAME |", " --dictionary PATH | --every-practice)",
               "[--json] [--password-file FILE]"}}},
            "lists the placeholders still waiting to be keyed in",
            "Lists every placeholder a fix inserted that still holds the values its step\n"
            "gave it: one line each, its table and key values as fix --list prints them,\n"
            "then the date it was inserted (claims and providers), and how many\n"
            "transactions, cases and claims name it (a field left empty where none can),\n"
            "separated by tabs and escaped as --list escapes them. A placeholder the\n"
            "office has filled in (any of those values changed) is no longer listed. A\n"
            "claim the office made with all three statuses \"0\" and nothing else filled\n"
            "in looks like a placeholder and is listed too. Changes nothing.",
            std::move(options),
        };
    }();
    return syntax;
}

int RunPlaceholdersCommand(const Arguments& arguments, std::ostream& out, std::ostream& notes)
{
    // Comes before any practice is opened or anything is printed, so a usage error leaves the
    // output empty.
    CheckPracticeChoice(arguments);
    const bool every = arguments.Flag(kEveryPracticeOption);
    const bool json = arguments.Flag(kJsonOption);
    std::vector<PracticePlaceholders> practices;
    std::vector<std::string> failed;
    // An error thrown while choosing, such as an empty practice list, is not caught here and ends
    // the command before the first practice.
    for (const PracticeToRun& practice : ChosenPractices(arguments)) {
        // The flush puts the heading on the screen before the reading starts. With --json it is
        // left out, as it would break the document.
        if (every && !json) out << PracticeHeading(practice.name) << std::endl;
        practices.push_back(ReadPractice(practice, arguments));
        // Good only until the next push_back, which may move the entries; it is not used beyond
        // this round.
        const PracticePlaceholders& found = practices.back();
        if (!json) PrintLines(found.placeholders, out);
        if (found.error.empty()) continue;
        failed.push_back(practice.name);
        // The notes are a stream of their own, so the heading is repeated there to tell whose
        // error it is.
        notes << (every ? PracticeHeading(practice.name) + " " : "") << found.error << std::endl;
    }
    // Printed even when practices failed, since their errors are part of the document.
    if (json) PrintJson(practices, every, out);
    if (failed.empty()) return kExitDone;
    if (every) notes << FailedSummary(failed, practices.size(), ProgramName(PlaceholdersSyntax())) << std::endl;
    return kExitError;
}
