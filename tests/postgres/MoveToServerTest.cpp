// tolvane-cli move-to-server, the real binary, with the demo practices of
// 20,000 transactions: a moved practice is the practice it was in its file
// (the same rows, the same check and fix as its twin that stayed in its
// file), and a move that fails at any stage (a database that is not empty,
// a table the server refuses half-way, a value the server cannot hold, the
// link cut in the middle of the copy, a full disk as the dictionary is
// written, a run repairing the practice) leaves the file where it was, byte
// for byte, and the database as it was found, with one message.
#include "db/FilePaths.h"
#include "db/TDbConnection.h"
#include "db/postgres/ServerDictionary.h"
#include "db/sqlite/LocalServer.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCluster.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <thread>

#ifndef _WIN32
#include "tests/cli/ProgramOnTerminal.h"
#include "tests/support/CommitCuttingProxy.h"

#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

const char* const kAldergrove = "Aldergrove Family Practice";
const char* const kDemoTransactions = "20000";
const char* const kDemoSeed = "11";

// The key of each table of the demo, which its rows are listed by.
const struct {
    const char* table;
    const char* key;
} kDemoTables[] = {
    {"MWPAT", "\"Chart Number\""}, {"MWCAS", "\"Case Number\""},  {"MWPRO", "\"Code 1\""},
    {"MWINS", "\"Code\""},         {"MWPHY", "\"Code\""},         {"MWCLA", "\"Claim Number\""},
    {"MWTRN", "\"Entry Number\""}, {"MWNOTE", "\"Note Number\""},
};

// A table of the practice's own besides the six Tolvane repairs, with a
// column of every type and values that are hard to carry: a tab, a line
// end, a backslash, trailing blanks, letters beyond ASCII, an empty text,
// NULLs, negative numbers, defaults, floating-point numbers the server
// writes in either notation.
const char* const kNoteTable =
    "Create Table MWNOTE (\"Note Number\" Autoinc, \"Chart Number\" char(8) Not Null, \"Text\" memo,"
    " \"Amount\" numeric(10,2), \"Units\" smallint, \"Seen\" logical Default 0, \"Seen On\" date,"
    " \"Written\" timestamp, \"Kind\" varchar(4) Default 'note', \"Rate\" double, \"At\" time)";
const char* const kNoteIndex = "Create Index MWNOTE_Chart On MWNOTE (\"Chart Number\" Desc, \"Seen On\")";
const char* const kNotes[] = {
    "Insert Into MWNOTE (\"Chart Number\", \"Text\", \"Amount\", \"Units\", \"Seen\", \"Seen On\", \"Written\")"
    " Values ('NELSA000  ', 'a' || char(9) || 'b' || char(10) || 'c\\d' || char(13), 12.5, -3, 1, '2024-02-29',"
    " '2024-02-29 23:59:58')",
    "Insert Into MWNOTE (\"Chart Number\", \"Text\", \"Amount\") Values ('ZOE', 'Zoë Ångström ' || char(11), -0.25)",
    "Insert Into MWNOTE (\"Chart Number\", \"Text\", \"Amount\", \"Kind\") Values ('EMPTY', '', 0, Null)",
    "Insert Into MWNOTE (\"Chart Number\", \"Rate\", \"At\") Values ('RATE1', 0.1, '23:59:59')",
    "Insert Into MWNOTE (\"Chart Number\", \"Rate\", \"At\") Values ('RATE2', 1e20, '00:00:00')",
    "Insert Into MWNOTE (\"Chart Number\", \"Rate\") Values ('RATE3', -1.5e-05)",
    "Insert Into MWNOTE (\"Chart Number\", \"Rate\") Values ('RATE4', 123456789012345.5)",
    "Insert Into MWNOTE (\"Chart Number\", \"Rate\") Values ('RATE5', 1e15)",
};

QStringList ServerOptions(const std::string& database)
{
    return {"--host",     QString::fromStdString(TestCluster().ClientHost()),
            "--port",     QString::number(TestCluster().Port()),
            "--database", QString::fromStdString(database)};
}

// Holds exactly `relations` (their names in order, separated by commas) in
// the schema public, and the types `types` of its own there.
void ExpectHolds(const std::string& database, const std::string& relations, const std::string& types = "")
{
    const std::string check = "DO $$DECLARE held text; typed text; BEGIN"
                              " SELECT coalesce(string_agg(relname, ',' ORDER BY relname), '') INTO held FROM pg_class"
                              " WHERE relnamespace = 'public'::regnamespace;"
                              " SELECT coalesce(string_agg(typname, ',' ORDER BY typname), '') INTO typed FROM pg_type"
                              " WHERE typnamespace = 'public'::regnamespace AND typrelid = 0 AND typelem = 0;"
                              " IF held <> '" +
                              relations + "' OR typed <> '" + types +
                              "' THEN RAISE 'the database holds ''%'' and the types ''%''', held, typed; END IF; END$$";
    EXPECT_NO_THROW(TestCluster().RunAsSuperuser(check, database));
}

std::set<std::string> Entries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(Utf8FromPath(entry.path().filename()));
    return names;
}

class MoveToServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ProcessOutcome demo =
            cli.Run({"demo", Q(root), "--transactions", kDemoTransactions, "--seed", kDemoSeed});
        ASSERT_EQ(demo.exitCode, 0) << demo.err;
        before = FileBytes(dictionary);
    }

    ProcessOutcome Move(const QStringList& more) const
    {
        return cli.Run(QStringList{"move-to-server", "--dictionary", Q(dictionary)} + ServerOptions(database) + more);
    }

    // The move failed with one message saying so, the file is where it was
    // with every byte as before and alone in its folder, and the database
    // holds what it held before the move.
    void ExpectNothingMoved(const ProcessOutcome& move, const std::string& says, const std::string& relations = "",
                            const std::string& types = "")
    {
        EXPECT_EQ(move.exitCode, 1) << move.out;
        EXPECT_NE(move.err.find(says), std::string::npos) << move.err;
        EXPECT_EQ(std::count(move.err.begin(), move.err.end(), '\n'), 1) << move.err;
        EXPECT_EQ(move.out, "");
        EXPECT_TRUE(FileBytes(dictionary) == before) << "the file changed";
        EXPECT_EQ(Entries(dictionary.parent_path()), std::set<std::string>{"MWDDF.ADD"});
        ExpectHolds(database, relations, types);
    }

    Cli cli;
    TempDir dir;
    fs::path root = dir.path() / "demo";
    fs::path dictionary = root / "Aldergrove" / "MWDDF.ADD";
    std::string before;  // the file's bytes
    std::string database = TestCluster().CreateDatabase();
};

// What `sql` prints of every row of every table, by key.
std::string EveryRow(const Cli& cli, const fs::path& dictionary)
{
    std::string rows;
    for (const auto& demo : kDemoTables) {
        const ProcessOutcome listed =
            cli.Run({"sql", Q(dictionary), QString("Select * From %1 Order By %2").arg(demo.table).arg(demo.key)});
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        rows += demo.table + std::string("\n") + listed.out;
    }
    return rows;
}

TEST_F(MoveToServerTest, TheMovedPracticeHoldsEveryRowAndIsCheckedAndRepairedLikeItsTwinThatStayedInItsFile)
{
    TempDir twinDir;
    const fs::path twin = twinDir.path() / "demo";
    ASSERT_EQ(cli.Run({"demo", Q(twin), "--transactions", kDemoTransactions, "--seed", kDemoSeed}).exitCode, 0);
    for (const fs::path& practice : {dictionary, twin / "Aldergrove" / "MWDDF.ADD"}) {
        for (const char* statement : {kNoteTable, kNoteIndex})
            ASSERT_EQ(cli.Run({"sql", Q(practice), statement}).exitCode, 0);
        for (const char* note : kNotes) ASSERT_EQ(cli.Run({"sql", Q(practice), note}).exitCode, 0) << note;
    }
    const std::string file = FileBytes(dictionary);
    const std::string list = FileBytes(root / "MWDBLIST.sqlite");

    const ProcessOutcome moved =
        cli.Run(QStringList{"move-to-server", "--root", Q(root), "--practice", kAldergrove} + ServerOptions(database));
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    const std::vector<std::string> lines = Lines(moved.out);
    ASSERT_EQ(lines.size(), 9u) << moved.out;
    EXPECT_EQ(lines[6], "MWTRN\t20000 rows");
    EXPECT_EQ(lines[7], "MWNOTE\t8 rows");
    const std::string kept = Utf8FromPath(dictionary.parent_path() / "MWDDF-moved-to-server-");
    EXPECT_TRUE(lines[8].starts_with("Moved to the database " + database + " on ")) << lines[8];
    const std::size_t keptAt = lines[8].find("; the file is kept as ");
    ASSERT_NE(keptAt, std::string::npos) << lines[8];
    ExpectSamePath(lines[8].substr(keptAt + 22, kept.size()), kept);  // named as the practice list names it
    EXPECT_EQ(moved.err, "");

    // The dictionary names the server; the file is kept beside it as it was; the list is the same.
    EXPECT_TRUE(IsServerDictionaryFile(dictionary));
    std::set<std::string> entries = Entries(dictionary.parent_path());
    ASSERT_EQ(entries.erase("MWDDF.ADD"), 1u);
    ASSERT_EQ(entries.size(), 1u);
    const fs::path keptFile = dictionary.parent_path() / *entries.begin();
    EXPECT_EQ(keptFile.string().substr(0, kept.size()), kept);
    EXPECT_TRUE(FileBytes(keptFile) == file) << "the kept file changed";
    EXPECT_TRUE(FileBytes(root / "MWDBLIST.sqlite") == list) << "the practice list changed";

    const fs::path twinDictionary = twin / "Aldergrove" / "MWDDF.ADD";
    EXPECT_EQ(EveryRow(cli, dictionary), EveryRow(cli, twinDictionary));
    for (const char* command : {"check", "fix", "check"}) {
        SCOPED_TRACE(command);
        const QStringList run = {command, "--practice", kAldergrove, "--all"};
        const ProcessOutcome onServer = cli.Run(run + QStringList{"--root", Q(root)});
        const ProcessOutcome inFile = cli.Run(run + QStringList{"--root", Q(twin)});
        EXPECT_EQ(onServer.exitCode, inFile.exitCode) << onServer.err;
        EXPECT_EQ(onServer.out, inFile.out);
        EXPECT_NE(inFile.out.find("orphaned"), std::string::npos);
    }
    // The numbering goes on past the largest number of each Autoinc column
    // (the placeholders fix wrote bear the time of their run, so only the
    // new rows are compared).
    for (const auto& [table, key] : {std::pair{"MWNOTE", "Note Number"}, std::pair{"MWCAS", "Case Number"}}) {
        const QString insert = QString("Insert Into %1 (\"Chart Number\") Values ('NEXT')").arg(table);
        const QString numbered = QString("Select \"%1\" From %2 Where \"Chart Number\" = 'NEXT'").arg(key, table);
        std::vector<std::string> numbers;
        for (const fs::path& practice : {dictionary, twinDictionary}) {
            ASSERT_EQ(cli.Run({"sql", Q(practice), insert}).exitCode, 0) << table;
            numbers.push_back(cli.Run({"sql", Q(practice), numbered}).out);
        }
        EXPECT_EQ(numbers[0], numbers[1]) << table;
        EXPECT_EQ(Lines(numbers[0]).size(), 2u) << numbers[0];
    }
}

// The dictionary has a login of its own: the move presents the practice's
// login to it, and leaves its users behind (on the server the role is the
// login).
TEST_F(MoveToServerTest, TheSmallerPracticeMovesByItsDictionaryAndADryRunChangesNothing)
{
    dictionary = root / "Birchwood" / "MWDDF.ADD";
    AddDictionaryUser(Utf8FromPath(dictionary), ThrowawayCluster::UserName, TestDictionaryPassword());
    before = FileBytes(dictionary);
    const ProcessOutcome dryRun = Move({"--dry-run"});
    ASSERT_EQ(dryRun.exitCode, 0) << dryRun.err;
    EXPECT_NE(dryRun.out.find("MWTRN\t2000 rows\nDry run: the practice can move to the database " + database),
              std::string::npos)
        << dryRun.out;
    EXPECT_NE(dryRun.out.find("; nothing was changed.\n"), std::string::npos) << dryRun.out;
    EXPECT_TRUE(FileBytes(dictionary) == before);
    EXPECT_EQ(Entries(dictionary.parent_path()), std::set<std::string>{"MWDDF.ADD"});
    ExpectHolds(database, "");

    const ProcessOutcome moved = Move({});
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_TRUE(IsServerDictionaryFile(dictionary));
    const ProcessOutcome users = cli.Run({"sql", Q(dictionary),
                                          "Select count(*) As n From pg_class Where relname "
                                          "Not Like 'mw%' And relnamespace = 'public'::regnamespace"});
    EXPECT_EQ(users.out, "n\n0\n") << users.err;
    const ProcessOutcome again = Move({"--dry-run"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("is a server dictionary already: the practice is on database " + database),
              std::string::npos)
        << again.err;
}

TEST_F(MoveToServerTest, ADatabaseThatIsNotEmptyIsRefused)
{
    TestCluster().RunAsSuperuser("CREATE TABLE mwtrn (\"Entry Number\" integer)", database);
    for (const QStringList& more : {QStringList{"--dry-run"}, QStringList{}})
        ExpectNothingMoved(Move(more), "is not empty: it holds mwtrn. A practice moves only into an empty database",
                           "mwtrn");
}

// A type of the name the server gives the last table's row type: the
// server refuses that table after the others are made and filled.
TEST_F(MoveToServerTest, ATableTheServerRefusesHalfWayLeavesTheDatabaseAsItWasFound)
{
    TestCluster().RunAsSuperuser("CREATE TYPE mwtrn AS ENUM ('x')", database);
    ExpectNothingMoved(Move({"--dry-run"}), "MWTRN: type \"mwtrn\" already exists", "", "mwtrn");
    const ProcessOutcome move = Move({});
    ExpectNothingMoved(move,
                       "MWTRN: type \"mwtrn\" already exists. Nothing was moved: the practice is still in " +
                           Utf8FromPath(dictionary) + ", and the database " + database,
                       "", "mwtrn");
}

// Written into the file past the engine's checks, as an older program may have.
void WriteAsAnotherProgram(const fs::path& file, const std::string& statement)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Utf8FromPath(file).c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(MoveToServerTest, AValueItsColumnOnTheServerCannotHoldIsRefusedNamingItsRow)
{
    struct Case {
        const char* statement;
        const char* says;
    };
    const Case cases[] = {
        {"Update MWTRN Set Units = 'many' Where \"Entry Number\" = 17",
         "MWTRN, the row with \"Entry Number\" 17: \"Units\" holds 'many', not a whole number from -2147483648 to "
         "2147483647; mend it with tolvane-cli sql and move again."},
        {"Update MWTRN Set Amount = 12.345 Where \"Entry Number\" = 18",
         "\"Amount\" holds 12.345, a number with more decimals than the server's numeric(10,2) keeps"},
        {"Update MWPAT Set \"Date of Birth\" = '1990-02-30' Where rowid = 2", "not a date (YYYY-MM-DD)"},
        {"Update MWPAT Set \"Last Name\" = CAST(X'4DFC6C6C6572' AS TEXT) Where rowid = 3",
         "\"Last Name\" holds 'M\\xfcller', a text that is not UTF-8, which the server's texts must be"},
        {"Update MWCAS Set \"Cash Case\" = 'Y' Where \"Case Number\" = 5",
         "MWCAS, the row with \"Case Number\" 5: \"Cash Case\" holds 'Y', not a logical value (True or False)"},
    };
    const std::string file = FileBytes(dictionary);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        {
            std::ofstream restore(dictionary, std::ios::binary | std::ios::trunc);
            restore << file;
        }
        WriteAsAnotherProgram(dictionary, c.statement);
        before = FileBytes(dictionary);
        ExpectNothingMoved(Move({"--dry-run"}), c.says);
        ExpectNothingMoved(Move({}), c.says);
    }
}

TEST_F(MoveToServerTest, APracticeThatARunIsRepairingIsNotMoved)
{
    TDbConnection run("run");
    run.SetConnectPath(Utf8FromPath(dictionary));
    run.LockForRepair();
    ExpectNothingMoved(Move({}), "Another Tolvane run is repairing this practice");
    run.UnlockForRepair();
    run.Disconnect();
    const ProcessOutcome once = Move({});
    EXPECT_EQ(once.exitCode, 0) << once.err;
}

TEST_F(MoveToServerTest, ACommandLineThatDoesNotSayWhatToMoveWhereIsRefused)
{
    const QStringList server = ServerOptions(database);
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {QStringList{"--dictionary", Q(dictionary), "--host", "db"}, 2, "--database"},
        {QStringList{"--dictionary", Q(dictionary), "--database", "x"}, 2, "--host"},
        {server, 2, "give one of --practice NAME or --dictionary PATH"},
        {QStringList{"--dictionary", Q(dictionary), "--practice", kAldergrove} + server, 2, "give one of"},
        {QStringList{"--dictionary", Q(dictionary), "--root", Q(root)} + server, 2, "--root goes with --practice"},
        {QStringList{"--dictionary", Q(root / "Aldergrove")} + server, 1, "is no data dictionary"},
        {QStringList{"--root", Q(root), "--practice", "Nowhere"} + server, 1, "No practice named 'Nowhere'"},
        {QStringList{"--dictionary", Q(dictionary), "--host", "db", "--database", QString(64, 'x')}, 1,
         "is 64 bytes long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProcessOutcome refused = cli.Run(QStringList{"move-to-server"} + c.arguments);
        EXPECT_EQ(refused.exitCode, c.exitCode) << refused.err;
        EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
        EXPECT_TRUE(FileBytes(dictionary) == before);
    }
    ExpectHolds(database, "");
}

#ifndef _WIN32

// The link is cut when a megabyte of rows has gone, in the middle of the
// transactions' copy (the tables before them made and filled): the server
// rolls everything back by itself.
TEST_F(MoveToServerTest, ALinkCutInTheMiddleOfTheCopyLeavesTheFileAndTheDatabaseAsTheyWere)
{
    CommitCuttingProxy proxy(TestCluster().Port(), CommitCuttingProxy::Mode::CutTheCopy);
    cli.SetEnvironment("TOLVANE_DICTIONARY_PASSWORD", ThrowawayCluster::UserPassword);
    const QStringList throughProxy = {"move-to-server",
                                      "--dictionary",
                                      Q(dictionary),
                                      "--host",
                                      "127.0.0.1",
                                      "--port",
                                      QString::number(proxy.Port()),
                                      "--sslmode",
                                      "disable",
                                      "--database",
                                      QString::fromStdString(database)};
    ExpectNothingMoved(cli.Run(throughProxy), "The connection to the server was lost");
    EXPECT_TRUE(proxy.Cut());

    // Once the server has let go of the cut session, the move goes through.
    ProcessOutcome again = Move({});
    for (int tries = 0; tries < 100 && again.err.starts_with("Another Tolvane run"); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        again = Move({});
    }
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

// The link breaks as the copy is committed, after or before the server got
// the COMMIT: the move asks the server what became of it, and completes
// only where the server kept it.
struct LostCommitCase {
    const char* name;
    CommitCuttingProxy::Mode mode;
    const char* says;  // empty where the move completes
};

const LostCommitCase kLostCommits[] = {
    {"TheServerGotIt", CommitCuttingProxy::Mode::LoseTheAnswer, ""},
    {"TheServerNeverGotIt", CommitCuttingProxy::Mode::LoseTheCommit,
     ") as the copy was committed; the server rolled it back. Nothing was moved: the practice is still in "},
    {"TheServerIsGoneToo", CommitCuttingProxy::Mode::LoseTheCommitAndServer,
     ") as the copy was committed, and the server could not be reached again to tell whether it kept it. The "
     "practice is still in "},
};

void PrintTo(const LostCommitCase& lost, std::ostream* out) { *out << lost.name; }

class LostCommitMoveTest : public MoveToServerTest, public ::testing::WithParamInterface<LostCommitCase> {};

TEST_P(LostCommitMoveTest, ACommitWhoseAnswerIsLostCompletesTheMoveOnlyWhereTheServerKeptIt)
{
    CommitCuttingProxy proxy(TestCluster().Port(), GetParam().mode);
    cli.SetEnvironment("TOLVANE_DICTIONARY_PASSWORD", ThrowawayCluster::UserPassword);
    const ProcessOutcome move = cli.Run({"move-to-server", "--dictionary", Q(dictionary), "--host", "127.0.0.1",
                                         "--port", QString::number(proxy.Port()), "--sslmode", "disable", "--database",
                                         QString::fromStdString(database)});
    EXPECT_TRUE(proxy.Cut());
    if (*GetParam().says) {
        ExpectNothingMoved(move, GetParam().says);
        if (GetParam().mode == CommitCuttingProxy::Mode::LoseTheCommitAndServer) {
            EXPECT_NE(move.err.find(" may hold its copy: drop its tables before moving it again."), std::string::npos)
                << move.err;
        }
        return;
    }
    EXPECT_EQ(move.exitCode, 0) << move.err;
    EXPECT_TRUE(IsServerDictionaryFile(dictionary));
    EXPECT_EQ(Entries(dictionary.parent_path()).size(), 2u);
    const ProcessOutcome count = cli.Run({"sql", Q(dictionary), "Select count(*) As n From MWTRN"});
    EXPECT_EQ(count.out, "n\n20000\n") << count.err;
}

INSTANTIATE_TEST_SUITE_P(MoveToServer, LostCommitMoveTest, ::testing::ValuesIn(kLostCommits),
                         [](const auto& info) { return std::string(info.param.name); });

// A small file system of the test's own, as root (mount works there and in
// CI); the test is skipped elsewhere.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const fs::path& folder) : FFolder(folder)
    {
        fs::create_directories(folder);
        const ProcessOutcome mounted = ProcessRunner("mount").Run({"-t", "tmpfs", "-o", "size=8m", "tmpfs", Q(folder)});
        FMounted = mounted.exitCode == 0;
    }
    ~SmallFileSystem()
    {
        if (FMounted) ProcessRunner("umount").Run({Q(FFolder)});
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return FMounted; }
    // Fills what is left of it with a file of its own.
    void Fill() const
    {
        std::FILE* filler = std::fopen((FFolder / "filler").c_str(), "wb");
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {}
        std::fclose(filler);
    }
    void Empty() const { fs::remove(FFolder / "filler"); }

private:
    fs::path FFolder;
    bool FMounted = false;
};

TEST_F(MoveToServerTest, AFullDiskAsTheDictionaryIsWrittenLeavesTheFileWhereItWas)
{
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const fs::path small = dir.path() / "small";
    SmallFileSystem disk(small);
    if (!disk.Mounted()) GTEST_SKIP() << "tmpfs cannot be mounted here";
    fs::create_directory(small / "Aldergrove");
    fs::copy_file(dictionary, small / "Aldergrove" / "MWDDF.ADD");
    dictionary = small / "Aldergrove" / "MWDDF.ADD";
    disk.Fill();

    ExpectNothingMoved(Move({}), "No space left on device. Nothing was moved: the practice is still in");
    disk.Empty();
    const ProcessOutcome again = Move({});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(IsServerDictionaryFile(dictionary));
}

// The file cannot be renamed once the server has committed (its folder
// takes new files but lets none be renamed or removed): the move takes its
// tables off the server again.
TEST_F(MoveToServerTest, AFileThatCannotBeRenamedAfterTheCommitTakesTheCopyOffTheServerAgain)
{
    const fs::path folder = dictionary.parent_path();
    if (ProcessRunner("chattr").Run({"+a", Q(folder)}).exitCode != 0)
        GTEST_SKIP() << "the file system here has no append-only folders";
    const ProcessOutcome move = Move({});
    ProcessRunner("chattr").Run({"-a", Q(folder)});

    EXPECT_EQ(move.exitCode, 1) << move.out;
    EXPECT_NE(move.err.find("Cannot put the server dictionary in place of " + Utf8FromPath(dictionary) +
                            ": Operation not permitted (nor remove "),
              std::string::npos)
        << move.err;
    EXPECT_NE(move.err.find(". Nothing was moved: the practice is still in "), std::string::npos) << move.err;
    EXPECT_TRUE(FileBytes(dictionary) == before);
    ExpectHolds(database, "");
}

// Another program holds the file open with a write-ahead log: its last row
// stands in the log beside the file, which goes with the file (on Windows
// an open file cannot be renamed).
TEST_F(MoveToServerTest, TheEngineFilesBesideTheFileGoWithItToItsNewName)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Utf8FromPath(dictionary).c_str(), &other), SQLITE_OK);
    const char* const write = "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                              " Insert Into MWPHY (Code, \"Last Name\") Values ('WAL', 'Logged')";
    ASSERT_EQ(sqlite3_exec(other, write, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    ASSERT_TRUE(fs::exists(Utf8FromPath(dictionary) + "-wal"));

    const ProcessOutcome move = Move({});
    sqlite3_close(other);
    ASSERT_EQ(move.exitCode, 0) << move.err;
    EXPECT_NE(move.out.find("MWPHY\t6 rows\n"), std::string::npos) << move.out;
    std::set<std::string> entries = Entries(dictionary.parent_path());
    entries.erase("MWDDF.ADD");
    ASSERT_FALSE(entries.empty());
    const std::string kept = *entries.begin();
    EXPECT_EQ(entries, (std::set<std::string>{kept, kept + "-shm", kept + "-wal"}));
    const ProcessOutcome inKept =
        cli.Run({"sql", Q(dictionary.parent_path() / kept), "Select \"Last Name\" From MWPHY Where Code = 'WAL'"});
    EXPECT_EQ(inKept.out, "Last Name\nLogged\n") << inKept.err;
}

TEST_F(MoveToServerTest, OnATerminalItShowsWhatItCopiesAndComparesThenOnlyWhatItMoved)
{
    TempDir settings;
    std::vector<std::string> arguments = {"move-to-server", "--dictionary", Utf8FromPath(dictionary)};
    for (const QString& option : ServerOptions(database)) arguments.push_back(option.toStdString());
    ProgramOnTerminal program(arguments,
                              EnvironmentWith({"XDG_CONFIG_HOME=" + settings.path().string(),
                                               std::string("TOLVANE_DICTIONARY_PASSWORD=") + TestDictionaryPassword()}),
                              Sink::File, Sink::Terminal);
    const int status = program.WaitForEnd();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.Shown();
    for (const char* shown : {"\rcopying MWPAT: 0 of ", "\rcopying MWTRN: ", "\rindexing MWTRN", "\rcomparing MWTRN: "})
        EXPECT_NE(program.Shown().find(shown), std::string::npos) << shown << " in " << program.Shown();
    EXPECT_EQ(program.Shown().find('\n'), std::string::npos) << "the line is only ever written over";
    EXPECT_EQ(program.Out().find('\r'), std::string::npos);
    EXPECT_NE(program.Out().find("MWTRN\t20000 rows\n"), std::string::npos) << program.Out();
}

#endif

}  // namespace
