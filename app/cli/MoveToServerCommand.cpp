/*
 * Gathers the command line into a PracticeMove (server, dictionary file, login, dry run or not),
 * hands it to MovePracticeToServer and prints the tables and the outcome it returns. The options
 * are read first, so a command line with a missing or contradictory choice ends in a UsageError
 * before the login is prepared or the move begins. While the move runs, its progress comes back
 * through a callback that feeds a terminal line; that line is cleared before the outcome is
 * printed.
 */
#include "app/cli/MoveToServerCommand.h"

#include "app/cli/PasswordOption.h"
#include "app/cli/PracticeLookup.h"
#include "app/cli/ProgressLine.h"
#include "app/cli/ServerOptions.h"
#include "app/cli/Terminal.h"
#include "cmdline/UsageError.h"
#include "db/PracticeMove.h"
#include "db/TDbConnection.h"
#include "practice/PracticeLogin.h"
#include "practice/RootDataPath.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// These two names are used both in the option table and where the flags are read, so the declared
// and the queried spelling cannot drift apart.
const char* const kDryRunOption = "--dry-run";
const char* const kQuietOption = "--quiet";

const char* const kDescription = "Moves a practice from its data dictionary file onto an empty database on a\n"
                                 "PostgreSQL server, all or nothing: makes the practice's tables there, copies\n"
                                 "every row and checks that each table holds the same rows on both sides; then\n"
                                 "writes a server dictionary in place of MWDDF.ADD and keeps the file beside it\n"
                                 "as MWDDF-moved-to-server-YYYYMMDD-HHMMSS.ADD. Prints each table with its rows,\n"
                                 "then where the practice went. Any failure leaves the file where it was and the\n"
                                 "database as empty as it was found. The practice list is not changed: its data\n"
                                 "path names the same folder, whose dictionary now names the server.\n"
                                 "\n"
                                 "The practice's repair lock is held meanwhile and no other program can write\n"
                                 "the file; still, no one may work in the practice until the move is done.\n"
                                 "The login is the practice's user and the dictionary password, on both sides.";

// The rows for the server come from ServerOptionRows, and ServerFromOptions reads them back in
// ChosenServer; only --database is declared and read here.
std::vector<OptionSyntax> MoveOptions()
{
    std::vector<OptionSyntax> options = {
        {"--dictionary", "PATH", "the practice, by its data dictionary (MWDDF.ADD)"},
        {"--practice", "NAME",
         "the practice, by its name in the practice list of\n"
         "--root, or else of the root data directory in your\n"
         "settings"},
        {"--root", "DIR", "the root data directory whose practice list --practice\nlooks in"},
    };
    for (const OptionSyntax& row : ServerOptionRows()) options.push_back(row);
    options.push_back({"--database", "NAME", "the empty database on the server to move it to"});
    options.push_back({kDryRunOption, "", "checks everything it can and changes nothing"});
    options.push_back({kQuietOption, "", "shows no progress on a terminal"});
    options.push_back(PasswordFileOption());
    return options;
}

// The practice's dictionary file, from --dictionary or --practice.
std::string ChosenDictionary(const Arguments& arguments)
{
    // Exactly one of the two must be given: equal has_value() results mean both or neither, and
    // either case is refused. A --root beside --dictionary is refused too instead of being
    // silently ignored. Past these checks `practice` is known to hold a value, which the
    // dereference at the end relies on.
    if (!arguments.Positional().empty()) throw UsageError("unexpected word '" + arguments.Positional().front() + "'");
    const auto dictionary = arguments.Value("--dictionary");
    const auto practice = arguments.Value("--practice");
    if (dictionary.has_value() == practice.has_value())
        throw UsageError("give one of --practice NAME or --dictionary PATH");
    if (dictionary && arguments.Value("--root")) throw UsageError("--root goes with --practice");
    if (dictionary) return *dictionary;
    const auto root = arguments.Value("--root");
    return DictionaryFileOf(DataPathOfPractice(root ? *root : GetRootDataPath(), *practice));
}

// A missing --database and an empty one both become "" and end in the same usage error.
ServerDictionary ChosenServer(const Arguments& arguments)
{
    ServerDictionary server = ServerFromOptions(arguments);
    server.database = arguments.Value("--database").value_or("");
    if (server.database.empty()) throw UsageError("--database needs the name of the database to move to");
    return server;
}

// The connection is a local used to work out the login for this dictionary; the login is returned
// by value and so outlives it. The password options are applied to it before the path is set and
// the login is read.
DbLogin PracticeLogin(const Arguments& arguments, const std::string& dictionaryPath)
{
    TDbConnection connection("datapath");
    SetUpPracticeLogin(connection);
    PresentPassword(arguments, connection);
    connection.SetConnectPath(dictionaryPath);
    return connection.PresentedLogin();
}

std::string StageWord(MoveProgress::Stage stage)
{
    switch (stage) {
    case MoveProgress::Stage::Checking: return "checking";
    case MoveProgress::Stage::Copying: return "copying";
    case MoveProgress::Stage::Indexing: return "indexing";
    case MoveProgress::Stage::Comparing: return "comparing";
    }
    return {};
}

// "copying MWTRN: 120000 of 1000000 rows", "indexing MWTRN".
std::string ProgressText(const MoveProgress& progress)
{
    const std::string text = StageWord(progress.stage) + " " + progress.table;
    // Indexing is shown without a row count, so `done` and `total` are not looked at for that
    // stage.
    if (progress.stage == MoveProgress::Stage::Indexing) return text;
    // The noun follows the total, not the rows done: "0 of 1 row", but "1 of 5 rows".
    return text + ": " + std::to_string(progress.done) + " of " + std::to_string(progress.total) +
           (progress.total == 1 ? " row" : " rows");
}

// Shows the progress on the line; each new table or stage is news.
std::function<void(const MoveProgress&)> ShowOn(ProgressLine& line)
{
    // std::function may copy its callable, so the last stage and table shown are held by
    // shared_ptr and all copies compare against the same pair. It starts empty, which makes the
    // first report news. The line is captured by reference and must outlive the returned callback.
    auto shown = std::make_shared<std::pair<std::string, std::string>>();
    return [&line, shown](const MoveProgress& progress) {
        std::pair<std::string, std::string> at{StageWord(progress.stage), progress.table};
        // The comparison has to come before the move below, which overwrites the remembered pair
        // and empties `at`. Going from copying to comparing the same table is news; more rows of
        // the same table and stage are not.
        const bool news = at != *shown;
        *shown = std::move(at);
        // The text is handed over as a callable, so it is built only if Show calls it. It refers
        // to `progress`, which is sure to exist only during this call.
        line.Show(news, [&progress] { return ProgressText(progress); });
    };
}

// A dry run lists the tables in the same form as a real move, name and row count parted by a tab;
// only the closing sentence differs.
void PrintOutcome(const MoveOutcome& outcome, bool dryRun, std::ostream& out)
{
    for (const MovedTable& table : outcome.tables)
        out << table.name << "\t" << table.rows << (table.rows == 1 ? " row" : " rows") << "\n";
    if (dryRun)
        out << "Dry run: the practice can move to the " << outcome.serverPlace << ", its file to be kept as "
            << outcome.keptFile << "; nothing was changed.\n";
    else
        out << "Moved to the " << outcome.serverPlace << "; the file is kept as " << outcome.keptFile << ".\n";
}

}  // namespace

const CommandSyntax& MoveToServerSyntax()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const CommandSyntax syntax = {
        {{"tolvane-cli move-to-server",
          {"(--dictionary PATH |", " [--root DIR] --practice NAME)", "--host HOST --database NAME",
           "[--port PORT] [--sslmode MODE]", "[--dry-run] [--quiet] [--password-file FILE]"}}},
        "moves a practice from its file onto a database server",
        kDescription,
        MoveOptions(),
    };
    return syntax;
}

void RunMoveToServerCommand(const Arguments& arguments, std::ostream& out, std::ostream& terminal)
{
    PracticeMove move;
    move.server = ChosenServer(arguments);
    // The dictionary must be settled before the login, which is worked out for that very path.
    move.dictionaryPath = ChosenDictionary(arguments);
    move.login = PracticeLogin(arguments, move.dictionaryPath);
    move.dryRun = arguments.Flag(kDryRunOption);

    std::optional<ProgressLine> line;
    // The terminal test looks at stderr while the line writes to `terminal`, so the caller has to
    // pass the stream that belongs to stderr.
    if (!arguments.Flag(kQuietOption) && IsTerminal(stderr)) line.emplace(terminal, out);
    // Without a line the callback is an empty std::function. `line` is declared outside the call
    // so that it outlives the callback referring to it.
    const MoveOutcome outcome = MovePracticeToServer(move, line ? ShowOn(*line) : nullptr);
    // Cleared first, so that the outcome does not land behind a leftover progress text when both
    // streams share a terminal.
    if (line) line->Clear();
    PrintOutcome(outcome, move.dryRun, out);
}
