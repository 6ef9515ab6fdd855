/*
 * Moves a practice in one server transaction, then makes the move visible by exchanging two file
 * names. MovePracticeToServer runs the checks that need no transaction, then hands the same list
 * of MovingTable entries to Rehearse or to Load and Publish. Each entry gathers state as it goes:
 * TablesOf gives it its layout and row count, CreateTables the server's columns, StreamRows the
 * digest of what was sent, which CompareTables holds against the server's rows. That order is
 * fixed, since no row can be written before its server columns are known. How far a failure could
 * be undone shows in its exception type, which decides the closing words of the message.
 */
#include "db/PracticeMove.h"

#include "db/ConnectPath.h"
#include "db/DbDateTime.h"
#include "db/DbError.h"
#include "db/FilePaths.h"
#include "db/LayoutStatements.h"
#include "db/PrintableText.h"
#include "db/RowDigest.h"
#include "db/postgres/CopyText.h"
#include "db/postgres/RemoteServer.h"
#include "db/postgres/ServerLoad.h"
#include "db/sqlite/DictionaryReader.h"

#include <filesystem>

#ifndef _WIN32
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace fs = std::filesystem;

namespace {

using Stage = MoveProgress::Stage;
using Progress = std::function<void(const MoveProgress&)>;

// Progress is reported after this many rows of a table.
const std::int64_t kReportEvery = 8192;
// The relations of a database that is not empty named in the refusal.
const std::size_t kShownRelations = 3;

// Stands between the file's stem and the time stamp in the name KeptName builds.
const char* const kKeptMark = "-moved-to-server-";
const char* const kMendRow = "; mend it with tolvane-cli sql and move again";
// Begins with a blank because it follows a Sentence, and ends open because the file's path comes
// next.
const char* const kNothingMoved = " Nothing was moved: the practice is still in ";

// A table on its way: its layout in the file, its columns on the server and
// how their values are written, its rows in the file and what was sent.
struct MovingTable {
    // Borrowed from the reader's list of tables and still read by OutcomeOf after the file is
    // closed, so that list has to stay in place until the move returns.
    const TableLayout* layout;
    std::string serverName;
    std::string columnList;
    // Empty until CreateTables has asked the server.
    std::vector<ServerColumn> serverColumns;
    // One for each column of the layout and in the same order: RowLine pairs them with a row's
    // values by position.
    std::vector<CopyColumn> copyColumns;
    // Counted before the move starts; the total for progress and the outcome, while the checks of
    // the copy go by `sent`.
    std::int64_t rows = 0;
    RowDigest sent;
};

// Closes a message so that another sentence can follow it; an empty text stays empty.
std::string Sentence(const std::string& text) { return text.empty() || text.back() == '.' ? text : text + "."; }

std::string EnglishCount(std::int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void RequireDataDictionaryFile(const std::string& path)
{
    if (!NamesDataDictionary(path))
        throw DbError(path + " is no data dictionary: move-to-server moves a practice's MWDDF.ADD");
    if (NamesServerDictionary(path))
        throw DbError(path + " is a server dictionary already: the practice is on " + ServerPlaceOf(path));
}

void RequireNothingLeftBehind(const DictionaryReader& file, const std::string& path)
{
    const std::vector<std::string>& left = file.leftBehind();
    if (left.empty()) return;
    std::string named;
    // Commas between the names and "and" before the last: three of them read "a, b and c", two
    // read "a and b".
    for (std::size_t at = 0; at < left.size(); ++at)
        named += (at == 0 ? "" : at + 1 == left.size() ? " and " : ", ") + left[at];
    throw DbError(path + " holds " + named + ", which a move of its tables would leave behind");
}

void RequireEmpty(ServerLoad& server)
{
    const ServerLoad::Contents contents = server.contents(kShownRelations);
    if (contents.relations == 0) return;
    std::string named;
    for (const std::string& name : contents.shown) named += (named.empty() ? "" : ", ") + ShownValue(name);
    // `relations` counts what the database holds, `shown` names at most kShownRelations of it:
    // with 5 relations and 3 names the message ends in "and 2 more".
    const std::int64_t more = contents.relations - static_cast<std::int64_t>(contents.shown.size());
    if (more > 0) named += " and " + std::to_string(more) + " more";
    throw DbError("The " + server.place() + " is not empty: it holds " + named +
                  ". A practice moves only into an empty database; create one for it");
}

// The file's name beside it once moved, a data dictionary still:
// MWDDF-moved-to-server-20240518-143000.ADD.
fs::path KeptName(const fs::path& file)
{
    std::string stamp;
    // Hyphens and colons are dropped and the blank becomes a hyphen, so 2024-05-18 14:30:00 gives
    // 20240518-143000, which has no colon to trouble a Windows file name.
    for (char c : DbDateTime::now().toIso()) {
        if (c == ' ')
            stamp += '-';
        else if (c != '-' && c != ':')
            stamp += c;
    }
    const fs::path kept = file.parent_path() /
                          PathFromUtf8(Utf8FromPath(file.stem()) + kKeptMark + stamp + Utf8FromPath(file.extension()));
    std::error_code error;
    // The stamp goes down to the second, so a name already taken is refused here, before the load,
    // and is free again one second later.
    if (fs::exists(kept, error)) throw DbError(Utf8FromPath(kept) + " exists already; move again in a second");
    return kept;
}

// Asked before anything is loaded, because Publish writes the server dictionary into this folder
// only after the whole copy has been made and compared. On Windows nothing is checked here.
void RequireWritableFolder([[maybe_unused]] const fs::path& file)
{
#ifndef _WIN32
    const fs::path folder = file.parent_path();
    if (access(folder.c_str(), W_OK) != 0)
        throw DbError("Cannot write in " + Utf8FromPath(folder) +
                      ", where the server dictionary goes: " + std::strerror(errno));
#endif
}

void Report(const Progress& progress, Stage stage, const MovingTable& table, std::int64_t done)
{
    // An empty `progress` is allowed and reports nothing; Rehearse passes one to CreateIndexes.
    if (progress) progress({stage, table.layout->name, done, table.rows});
}

std::vector<MovingTable> TablesOf(DictionaryReader& file)
{
    std::vector<MovingTable> tables;
    for (const TableLayout& layout : file.tables()) {
        // The two column lists stay empty and the digest starts at no rows; CreateTables and
        // StreamRows fill them in.
        MovingTable table{&layout, StoredName(layout.name), QuotedColumnList(layout), {}, {}, 0, {}};
        table.rows = file.rowCount(layout);
        tables.push_back(std::move(table));
    }
    return tables;
}

void CreateTables(ServerLoad& server, std::vector<MovingTable>& tables)
{
    for (MovingTable& table : tables) {
        try {
            server.run(CreateTableStatement(*table.layout));
        } catch (const DbError& error) {
            // The server's message need not say which table it was about, so the name is put in
            // front.
            throw DbError(table.layout->name + ": " + error.what());
        }
        // The columns are read back from the server, so that values are written for the types it
        // really made.
        table.serverColumns = server.columns(table.serverName);
        // RowLine matches values and columns by position alone, so a differing count stops the
        // move before a row is sent.
        if (table.serverColumns.size() != table.layout->columns.size())
            throw DbError(table.layout->name + " was made on the server with other columns than the file's");
        // Appends, so CreateTables may run only once on a list of tables: a second run would
        // double the entries.
        for (const ServerColumn& column : table.serverColumns) table.copyColumns.push_back(CopyColumnOf(column));
    }
}

// Load calls this after the rows are in, so the server builds each index once over the full table
// instead of updating it row by row. A unique index over repeated values fails here.
void CreateIndexes(ServerLoad& server, const std::vector<MovingTable>& tables, const Progress& progress)
{
    for (const MovingTable& table : tables) {
        // Reported as all rows done, since a running index build gives no count of its own.
        Report(progress, Stage::Indexing, table, table.rows);
        try {
            for (const std::string& statement : CreateIndexStatements(*table.layout)) server.run(statement);
        } catch (const DbError& error) {
            throw DbError(table.layout->name + ": " + error.what());
        }
    }
}

std::string ShownDbValue(const DbValue& value)
{
    // Text can be long or hold control characters, so ShownValue escapes and cuts it. Other values
    // are written as a copy field of a default CopyColumn, not of the column that refused them.
    if (const auto* text = std::get_if<std::string>(&value)) return "'" + ShownValue(*text) + "'";
    std::string line;
    AppendCopyField(line, value, CopyColumn{});
    return line;
}

// The row as a message names it: by its key, or by its place in the file.
std::string RowName(const MovingTable& table, const std::vector<DbValue>& values, std::int64_t number)
{
    const TableLayout& layout = *table.layout;
    // The primary key is preferred, then the first unique key, then the first unique index; a
    // table with none of them falls back to the row's number.
    std::vector<std::string> key = layout.primaryKey;
    if (key.empty() && !layout.uniqueKeys.empty()) key = layout.uniqueKeys.front();
    for (const LaidOutIndex& index : layout.indexes)
        if (key.empty() && index.unique) key = index.columns;
    if (key.empty()) return "row " + std::to_string(number) + " of the file";
    std::string name;
    for (const std::string& column : key) {
        // The key holds column names but the values come by position, so each name is looked up in
        // the layout. A key of A and B with the values 7 and 2 gives: the row with "A" 7 and "B"
        // 2.
        for (std::size_t at = 0; at < layout.columns.size(); ++at) {
            if (layout.columns[at].name != column) continue;
            name += (name.empty() ? "the row with " : " and ") + QuoteName(column) + " " + ShownDbValue(values[at]);
        }
    }
    return name;
}

// The line of a row, its values checked against their columns on the server.
void RowLine(const MovingTable& table, const std::vector<DbValue>& values, std::int64_t number, std::string& line)
{
    // StreamRows passes the same string for each row, so what the last row left in it has to go
    // first.
    line.clear();
    for (std::size_t at = 0; at < values.size(); ++at) {
        if (at > 0) line += '\t';
        try {
            // The same text is sent, hashed and later compared with the server's own line, so a
            // change in how a field is written must hold for both sides.
            AppendCopyField(line, values[at], table.copyColumns[at]);
        } catch (const CopyRefusal& refusal) {
            throw DbError(table.layout->name + ", " + RowName(table, values, number) + ": " +
                          QuoteName(table.layout->columns[at].name) + " holds " + ShownDbValue(values[at]) + ", " +
                          refusal.what() + kMendRow);
        }
    }
}

// Reads the table's rows, each as its line, handed to `sink` and added to the digest of what was sent.
void StreamRows(DictionaryReader& file, MovingTable& table, Stage stage, const Progress& progress,
                const std::function<void(std::string_view)>& sink)
{
    std::string line;
    std::int64_t done = 0;
    Report(progress, stage, table, 0);
    file.readRows(*table.layout, [&](const std::vector<DbValue>& values) {
        // `done` counts finished rows, so the row in hand is number done + 1, counted from 1.
        RowLine(table, values, done + 1, line);
        table.sent.add(line);
        // A dry run passes no sink: its rows are written and checked against their columns but go
        // nowhere.
        if (sink) sink(line);
        if (++done % kReportEvery == 0) Report(progress, stage, table, done);
    });
    // Covers the rows since the last full step: a table of 20000 rows reports 0, 8192, 16384 and
    // then 20000.
    Report(progress, stage, table, done);
}

void CopyTables(DictionaryReader& file, ServerLoad& server, std::vector<MovingTable>& tables, const Progress& progress)
{
    for (MovingTable& table : tables) {
        ServerLoad::Copy copy(server, table.serverName, table.columnList);
        StreamRows(file, table, Stage::Copying, progress, [&copy](std::string_view line) { copy.put(line); });
        const std::int64_t taken = copy.finish();
        // Only the counts are compared here, which stops a short copy before the next table; the
        // contents wait for CompareTables.
        if (taken != table.sent.rows())
            throw DbError("The server took " + std::to_string(taken) + " rows of " + table.layout->name + ", not " +
                          std::to_string(table.sent.rows()));
    }
}

// Each table as the server holds it now: the same rows as were sent.
void CompareTables(ServerLoad& server, const std::vector<MovingTable>& tables, const Progress& progress)
{
    for (const MovingTable& table : tables) {
        RowDigest held;
        Report(progress, Stage::Comparing, table, 0);
        server.readBack(table.serverName, table.columnList, [&](std::string_view line) {
            held.add(line);
            if (held.rows() % kReportEvery == 0) Report(progress, Stage::Comparing, table, held.rows());
        });
        // Equality covers the count and the sum of the hashes. When the counts agree and the sums
        // do not, the message below ends in "but not the same".
        if (held == table.sent) continue;
        throw DbError(table.layout->name +
                      " on the server is not what was copied: " + EnglishCount(held.rows(), "row", "rows") +
                      " there, " + EnglishCount(table.sent.rows(), "row", "rows") + " in the file" +
                      (held.rows() == table.sent.rows() ? ", but not the same" : ""));
    }
}

MoveOutcome OutcomeOf(const std::vector<MovingTable>& tables, const ServerLoad& server, const fs::path& kept)
{
    MoveOutcome outcome{{}, server.place(), Utf8FromPath(kept)};
    for (const MovingTable& table : tables) outcome.tables.push_back({table.layout->name, table.rows});
    return outcome;
}

// The dry run: the tables made and their indexes built, all rolled back at
// once; then every value checked against its column.
void Rehearse(DictionaryReader& file, ServerLoad& server, std::vector<MovingTable>& tables, const Progress& progress)
{
    CreateTables(server, tables);
    CreateIndexes(server, tables, {});
    // Rolled back before the rows are read, so the server holds no open transaction during a long
    // check. The column lists stay in `tables`, and that is all RowLine needs.
    server.rollback();
    for (MovingTable& table : tables) StreamRows(file, table, Stage::Checking, progress, {});
}

// The comparison comes last and still inside the transaction, so it sees the tables as they will
// be committed, and a difference can still be rolled back.
void Load(DictionaryReader& file, ServerLoad& server, std::vector<MovingTable>& tables, const Progress& progress)
{
    CreateTables(server, tables);
    CopyTables(file, server, tables, progress);
    CreateIndexes(server, tables, progress);
    for (const MovingTable& table : tables) server.advanceIdentities(table.serverName, table.serverColumns);
    CompareTables(server, tables, progress);
}

// A failure after the server committed whose message says already what is
// left where.
class NotUndone : public DbError {
public:
    using DbError::DbError;
};

// Removes the new server dictionary, and only that: never the practice's
// file. False when it stays.
bool RemoveDictionary(const fs::path& dictionary)
{
    std::error_code error;
    // Also true when there is nothing to take away: no regular file at this path, or one that is
    // not a server dictionary, such as the practice's own.
    if (!fs::is_regular_file(dictionary, error) || !IsServerDictionaryFile(dictionary)) return true;
    return fs::remove(dictionary, error);
}

// The suffix goes after the extension: MWDDF.ADD and -wal give MWDDF.ADD-wal.
fs::path Companion(const fs::path& path, const std::string& suffix)
{
    return PathFromUtf8(Utf8FromPath(path) + suffix);
}

// The file's companions follow it to its new name; undone when one cannot.
void MoveCompanions(const fs::path& file, const fs::path& kept, const std::vector<std::string>& suffixes)
{
    std::vector<std::string> moved;
    try {
        for (const std::string& suffix : suffixes) {
            fs::rename(Companion(file, suffix), Companion(kept, suffix));
            moved.push_back(suffix);
        }
    } catch (const fs::filesystem_error&) {
        std::error_code ignored;
        // The error_code form does not throw, so an undo that fails cannot replace the first
        // error, which the bare throw passes on.
        for (const std::string& suffix : moved) fs::rename(Companion(kept, suffix), Companion(file, suffix), ignored);
        throw;
    }
}

// The dictionary (written at `kept`) and the file swap names, and the
// file's companions follow it. Throws what failed, all of it undone; a
// failure that could not be undone (the dictionary stands in place of the
// file) is a NotUndone.
void SwapInDictionary(const fs::path& file, const fs::path& kept, const std::string& place)
{
    // Listed before the exchange, while `file` still names the practice's file; afterwards that
    // path is the server dictionary.
    const std::vector<std::string> companions = DictionaryReader::CompanionSuffixes(file);
    ExchangeFiles(kept, file);
    try {
        MoveCompanions(file, kept, companions);
    } catch (const fs::filesystem_error& error) {
        try {
            // Exchanging the same two names once more puts both files back where they were.
            ExchangeFiles(kept, file);
        } catch (const fs::filesystem_error&) {
            throw NotUndone("The practice is on the " + place + " and its file kept as " + Utf8FromPath(kept) +
                            ", but the engine's files beside it could not follow it there (" + error.code().message() +
                            "): rename " + Utf8FromPath(file) + "-* to " + Utf8FromPath(kept) + "-* by hand.");
        }
        // Both names are restored by now; this passes on the companion's error, not one from the
        // exchange.
        throw;
    }
    SyncFolder(file.parent_path());
}

std::vector<std::string> ServerNames(const std::vector<MovingTable>& tables)
{
    std::vector<std::string> names;
    for (const MovingTable& table : tables) names.push_back(table.serverName);
    return names;
}

// After the commit, a swap that fails takes the tables off the server again.
void SwapOrDrop(const fs::path& file, const fs::path& kept, ServerLoad& server, const std::vector<MovingTable>& tables)
{
    std::string failure;
    try {
        // A NotUndone is no filesystem_error and passes the handler below, so the tables stay on
        // the server: the dictionary then in place of the file names them.
        SwapInDictionary(file, kept, server.place());
        return;
    } catch (const fs::filesystem_error& error) {
        failure = "Cannot put the server dictionary in place of " + Utf8FromPath(file) + ": " + error.code().message();
    }
    if (!RemoveDictionary(kept))
        failure += " (nor remove " + Utf8FromPath(kept) + ", the server dictionary written for it)";
    try {
        // The commit is past and cannot be rolled back, so the tables are dropped by name.
        server.dropTables(ServerNames(tables));
    } catch (const std::exception& dropError) {
        throw NotUndone(Sentence(failure) + kNothingMoved + Utf8FromPath(file) + ", but its copy on the " +
                        server.place() + " could not be dropped again (" + dropError.what() +
                        "): drop its tables before moving it again.");
    }
    // A plain DbError, as everything is undone: MovePracticeToServer adds that nothing was moved.
    throw DbError(failure);
}

// The server dictionary written and made durable, the server's commit, the swap.
void Publish(const fs::path& file, const fs::path& kept, const ServerDictionary& dictionary, ServerLoad& server,
             const std::vector<MovingTable>& tables)
{
    // Written before the commit, so a folder or disk that refuses it fails the move while the
    // server can still roll back.
    WriteServerDictionary(Utf8FromPath(kept), dictionary);
    try {
        server.commit();
    } catch (const std::exception&) {
        // Without a commit the dictionary would name a database that lacks the practice, so it
        // goes before the error is passed on.
        RemoveDictionary(kept);
        throw;
    }
    SwapOrDrop(file, kept, server, tables);
}

}  // namespace

MoveOutcome MovePracticeToServer(const PracticeMove& move, const Progress& progress)
{
    // These checks stand outside the try block, so their messages go out as they are, without the
    // closing words about what was left where.
    RequireDataDictionaryFile(move.dictionaryPath);
    CheckServerDictionaryValues(move.server, move.dictionaryPath);
    DictionaryReader file(move.dictionaryPath, move.login,
                          move.dryRun ? DictionaryReader::Hold::ReadLock : DictionaryReader::Hold::WriteLock);
    RequireNothingLeftBehind(file, move.dictionaryPath);
    ServerLoad server(move.server, move.login);
    RequireEmpty(server);
    const fs::path kept = KeptName(file.file());
    RequireWritableFolder(file.file());
    std::vector<MovingTable> tables = TablesOf(file);
    const std::string shownFile = Utf8FromPath(file.file());
    try {
        server.begin();
        if (move.dryRun) {
            Rehearse(file, server, tables, progress);
        } else {
            Load(file, server, tables, progress);
            // All rows have been read and compared by now; the reader lets go of the file before
            // Publish renames it.
            file.close();
            Publish(file.file(), kept, move.server, server, tables);
        }
    } catch (const NotUndone&) {
        // Caught ahead of the general handler, which would add that the database is as it was, and
        // here that is not so.
        throw;
    } catch (const LoadMaybeKept& error) {
        throw DbError(Sentence(error.what()) + " The practice is still in " + shownFile + ", and the " +
                      server.place() + " may hold its copy: drop its tables before moving it again.");
    } catch (const std::exception& error) {
        // A dry run was never going to move anything, so its error needs no such assurance.
        if (move.dryRun) throw;
        throw DbError(Sentence(error.what()) + kNothingMoved + shownFile + ", and the " + server.place() +
                      " is as it was.");
    }
    return OutcomeOf(tables, server, kept);
}
