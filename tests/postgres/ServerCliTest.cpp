// tolvane-cli with practices on the server, as an administrator runs it: the
// demo put on the server, repaired with the same lines and placeholders as
// its local twin, a server dictionary written for an existing database, the
// environment that cannot lead a run elsewhere, and one message per failure.
#include "tests/cli/CliRunner.h"
#include "tests/postgres/ServerFixture.h"

#include "demo/DemoRoot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>

namespace {

// The demo's two practices by the names that --practice takes. The first lives in the database
// whose name ends in aldergrove, the second in birchwood, so tests that damage aldergrove must
// look at kPractices[0].
const char* const kPractices[] = {"Aldergrove Family Practice", "Birchwood Pediatrics"};

// The first test uses the databases made here. Tests that need untouched or incomplete ones
// lengthen the prefix (part_, seq_, paths_) and create their own, so what one test writes is not
// seen by another.
class ServerCliTest : public ::testing::Test {
protected:
    // The demo's databases, empty and owned by the practices' role, under a
    // prefix of this program's own.
    static void SetUpTestSuite()
    {
        prefix = "cli" + ThrowawayCluster::ProgramTag() + "_";
        // The role's name is a reserved word in SQL, hence the double quotes. The database name
        // stands unquoted, so the server folds it to lower case, while the demo gets the prefix as
        // spelled: a prefix with capitals would name two different databases.
        for (const char* folder : {"aldergrove", "birchwood"})
            TestCluster().RunAsSuperuser("CREATE DATABASE " + prefix + folder + " OWNER \"user\"");
    }

    // The address of the running test cluster as command-line options, added at the end of the
    // demo and server-dictionary commands. Commands that work on an existing practice do not take
    // it: they find the server through the practice's dictionary.
    QStringList ServerOptions() const
    {
        return {"--host", QString::fromStdString(TestCluster().ClientHost()), "--port",
                QString::number(TestCluster().Port())};
    }

    // Static because SetUpTestSuite fills it before any test object exists. The Cli beside it
    // belongs to the test object, so each test starts with a fresh one.
    static std::string prefix;
    Cli cli;
};

std::string ServerCliTest::prefix;

// The count lines as they stand, the placeholder lines in sorted order (the
// engines may find orphans of one step in different orders).
std::vector<std::string> LinesWithPlaceholdersSorted(const std::string& out)
{
    // A line with a tab is a placeholder line, one without is a count line. Only runs of
    // placeholder lines between count lines are sorted, so a placeholder listed under the wrong
    // step still makes the comparison fail.
    std::vector<std::string> lines = Lines(out);
    auto first = lines.begin();
    while (first != lines.end()) {
        // Finds the next count line, so that [first, last) is one run of placeholder lines. The
        // run is empty when two count lines follow each other, and sorting it then does nothing.
        auto last = std::find_if(first, lines.end(),
                                 [](const std::string& line) { return line.find('\t') == std::string::npos; });
        std::sort(first, last);
        // Steps over the count line to the start of the next run. When the last run reaches the
        // end there is no count line to skip, and adding one would move the iterator past the end.
        first = last == lines.end() ? last : last + 1;
    }
    return lines;
}

TEST_F(ServerCliTest, TheDemoOnTheServerIsRepairedLikeItsLocalTwin)
{
    TempDir serverRoot;
    TempDir localRoot;
    // The transaction count and the seed must equal those of the local demo below, since the
    // comparison needs the same orphans in both. The prefix and the server options are the only
    // differences.
    QStringList demo = {"demo",
                        Q(serverRoot.path()),
                        "--transactions",
                        "2000",
                        "--seed",
                        "5",
                        "--database-prefix",
                        QString::fromStdString(prefix)};
    const ProcessOutcome onServer = cli.Run(demo + ServerOptions());
    ASSERT_EQ(onServer.exitCode, 0) << onServer.err;
    const ProcessOutcome onLocal = cli.Run({"demo", Q(localRoot.path()), "--transactions", "2000", "--seed", "5"});
    ASSERT_EQ(onLocal.exitCode, 0) << onLocal.err;

    for (const char* practice : kPractices) {
        SCOPED_TRACE(practice);
        const QStringList fix = {"fix", "--practice", practice, "--all", "--list"};
        // No host or port is passed: the root alone has to lead the run to the server, through the
        // dictionaries the demo wrote there.
        const ProcessOutcome serverFix = cli.Run(fix + QStringList{"--root", Q(serverRoot.path())});
        const ProcessOutcome localFix = cli.Run(fix + QStringList{"--root", Q(localRoot.path())});
        ASSERT_EQ(serverFix.exitCode, 0) << serverFix.err;
        EXPECT_EQ(LinesWithPlaceholdersSorted(serverFix.out), LinesWithPlaceholdersSorted(localFix.out));
        // Two outputs that list no placeholders would also compare equal. This asks for at least
        // one line that starts with MWCAS and a tab, so the comparison above has had something to
        // compare.
        EXPECT_NE(serverFix.out.find("\nMWCAS\t"), std::string::npos);
    }
}

TEST_F(ServerCliTest, ADemoThatFailsOnTheServerLeavesItsDatabasesEmptyAndItsFolderGone)
{
    // The first practice's database is there, the second's is missing: the
    // demo fails after the first practice is complete.
    const std::string partPrefix = prefix + "part_";
    // Only this database is created for now. The missing birchwood is what makes the demo fail
    // partway.
    const std::string first = partPrefix + "aldergrove";
    TestCluster().RunAsSuperuser("CREATE DATABASE " + first + " OWNER \"user\"");
    TempDir parent;
    const std::filesystem::path folder = parent.path() / "demo";
    const QStringList demo = QStringList{"demo", Q(folder),           "--transactions",
                                         "500",  "--database-prefix", QString::fromStdString(partPrefix)} +
                             ServerOptions();

    const ProcessOutcome failed = cli.Run(demo);
    EXPECT_EQ(failed.exitCode, 1) << failed.out;
    EXPECT_NE(failed.err.find(partPrefix + "birchwood"), std::string::npos) << failed.err;
    EXPECT_FALSE(std::filesystem::exists(folder));
    // The block raises an error if the public schema holds any relation. pg_class lists sequences,
    // indexes and views as well as tables, so a leftover of those kinds fails the test too.
    EXPECT_NO_THROW(TestCluster().RunAsSuperuser("DO $$BEGIN IF EXISTS (SELECT FROM pg_class c JOIN pg_namespace n "
                                                 "ON n.oid = c.relnamespace WHERE n.nspname = 'public') "
                                                 "THEN RAISE 'the database is not empty'; END IF; END$$",
                                                 first));

    // With the second database in place the very same command must succeed, which shows that the
    // failed run left neither the folder nor the first database in a state that blocks another
    // try.
    TestCluster().RunAsSuperuser("CREATE DATABASE " + partPrefix + "birchwood OWNER \"user\"");
    const ProcessOutcome again = cli.Run(demo);
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

// After a restore: the case and claim numbers' sequences stand behind the
// largest numbers in their columns.
const char* const kSequencesBehind =
    "SELECT setval(pg_get_serial_sequence(quote_ident(c.relname), a.attname), 3) FROM pg_class c"
    " JOIN pg_attribute a ON a.attrelid = c.oid"
    " WHERE lower(c.relname) IN ('mwcas', 'mwcla') AND a.attidentity <> ''";

TEST_F(ServerCliTest, ASequenceBehindItsColumnIsDamageThatCheckReportsAndAFixMends)
{
    // This test moves sequences by hand, so it works on databases of its own.
    const std::string seqPrefix = prefix + "seq_";
    for (const char* folder : {"aldergrove", "birchwood"})
        TestCluster().RunAsSuperuser("CREATE DATABASE " + seqPrefix + folder + " OWNER \"user\"");
    TempDir root;
    const QStringList demo = QStringList{"demo", Q(root.path()),      "--transactions",
                                         "500",  "--database-prefix", QString::fromStdString(seqPrefix)} +
                             ServerOptions();
    ASSERT_EQ(cli.Run(demo).exitCode, 0);
    // Only the first practice's database is damaged. Both sequences are set to 3, the number the
    // messages below must quote.
    TestCluster().RunAsSuperuser(kSequencesBehind, seqPrefix + "aldergrove");
    const QStringList practice = {"--root", Q(root.path()), "--practice", kPractices[0]};

    // The providers step switches no column: a check of it alone moves no sequence.
    for (int round = 0; round < 2; ++round) {
        // The check runs twice with the same expectations: if the first round moved a sequence,
        // the second would no longer report it.
        const ProcessOutcome check = cli.Run(QStringList{"check", "--providers"} + practice);
        // Damage gives exit code 4, even though this practice also has provider orphans, which
        // alone give 3 (see the check after the fix).
        EXPECT_EQ(check.exitCode, 4) << check.err;
        // The largest number depends on the demo's data, so the patterns accept any digits. They
        // ignore case because the table's name may be spelled in either case on the server.
        for (const std::regex& said :
             {std::regex("damaged: MWCAS.\"Case Number\" holds numbers up to [0-9]+, but its sequence stands at 3: "
                         "the next row numbered automatically would get a number a row already has. A fix of the "
                         "cases step mends it.",
                         std::regex::icase),
              std::regex("MWCLA.\"Claim Number\" holds numbers up to [0-9]+, but its sequence stands at 3: .* A fix "
                         "of the claims step mends it.",
                         std::regex::icase)})
            EXPECT_TRUE(std::regex_search(check.err, said)) << check.err;
    }
    // Two sequences are behind, yet the damage is a single object, and it describes the one of the
    // cases table. Output that is not JSON parses to an empty object, so the comparisons below
    // fail instead of crashing.
    const ProcessOutcome json = cli.Run(QStringList{"check", "--providers", "--json"} + practice);
    const QJsonObject damage =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object()["damage"].toObject();
    EXPECT_EQ(damage["part"].toString(), "sequence");
    EXPECT_EQ(damage["table"].toString().toUpper(), "MWCAS");
    EXPECT_EQ(damage["column"].toString(), "Case Number");

    // These are the two steps the messages named as the ones that mend the sequences. The
    // providers step is left out on purpose, so that its orphans remain for the check that
    // follows.
    const ProcessOutcome fix = cli.Run(QStringList{"fix", "--cases", "--claims"} + practice);
    EXPECT_EQ(fix.exitCode, 0) << fix.err;
    EXPECT_EQ(fix.err.find("sequence"), std::string::npos) << "mended, so not reported: " << fix.err;
    const ProcessOutcome mended = cli.Run(QStringList{"check", "--providers"} + practice);
    EXPECT_EQ(mended.exitCode, 3) << "the provider orphans are left; the damage is gone: " << mended.err;
    EXPECT_EQ(mended.err.find("sequence"), std::string::npos) << mended.err;
}

TEST_F(ServerCliTest, AServerDictionaryIsWrittenForAnExistingDatabaseAndNeverReplacesAFile)
{
    const std::string database = TestCluster().CreateDatabase();
    TestCluster().RunAsSuperuser("CREATE TABLE mwtrn (\"Entry Number\" integer)", database);
    // The superuser created the table and so owns it. Without this change of owner the practices'
    // role could not read it, and the count below would fail on permissions.
    TestCluster().RunAsSuperuser("ALTER TABLE mwtrn OWNER TO \"user\"", database);
    TempDir folder;
    const QString path = Q(folder.path() / "MWDDF.ADD");
    const QStringList write =
        QStringList{"server-dictionary", path, "--database", QString::fromStdString(database)} + ServerOptions();

    const ProcessOutcome written = cli.Run(write);
    ASSERT_EQ(written.exitCode, 0) << written.err;
    // Reads through the file just written, which proves that it leads to the right database. The
    // expected output is a header line with the column's name, then the one row.
    const ProcessOutcome count = cli.Run({"sql", path, "Select count(*) n From MWTRN"});
    EXPECT_EQ(count.exitCode, 0) << count.err;
    EXPECT_EQ(count.out, "n\n0\n");

    // The same command a second time, now with the file in place: it must be refused.
    const ProcessOutcome again = cli.Run(write);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;

    struct Case {
        QStringList arguments;
        const char* says;
    };
    // Each command lacks an option it needs, and the message must name that option. Giving --port
    // to the demo without --host counts as incomplete too.
    const Case usage[] = {
        {{"server-dictionary", Q(folder.path() / "other.add"), "--host", "db"}, "--database"},
        {{"server-dictionary", Q(folder.path() / "other.add"), "--database", "x"}, "--host"},
        {{"demo", Q(folder.path() / "demo"), "--port", "5433"}, "--host"},
    };
    // Exit code 2 marks a command line that is wrong in itself. The next group has complete
    // options with a value that cannot be used, and ends with 1.
    for (const Case& c : usage) {
        const ProcessOutcome refused = cli.Run(c.arguments);
        EXPECT_EQ(refused.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
    }
    // Values the file could not hold as they are, or that a read would refuse.
    const Case refusedValues[] = {
        {{"--host", "db", "--database", "x", "--sslmode", "always"}, "sslmode must be"},
        {{"--host", "db\nsslmode = disable", "--database", "x"}, "host holds a control character: db\\nsslmode"},
        {{"--host", "db\x1b]0;title\x07", "--database", "x"}, "host holds a control character: db\\x1b]0;title\\x07"},
        {{"--host", "db", "--database", QString(64, 'x')}, "is 64 bytes long; the server's names are at most 63"},
        {{"--host", "db", "--database", " x"}, "database starts or ends with a blank"},
    };
    // The 64 letters are one byte over the limit of 63, the shortest name that must be refused.
    // The control characters must appear in the messages spelled out, such as \x1b, not as raw
    // bytes.
    for (const Case& c : refusedValues) {
        const ProcessOutcome refused =
            cli.Run(QStringList{"server-dictionary", Q(folder.path() / "other.add")} + c.arguments);
        EXPECT_EQ(refused.exitCode, 1) << c.arguments.join(' ').toStdString();
        EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
        // A raw escape character would let a value from the command line drive the terminal that
        // shows the message.
        EXPECT_EQ(refused.err.find('\x1b'), std::string::npos) << refused.err;
        // Every case names the same path, so a file left behind by one would also disturb the
        // cases after it.
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "other.add"));
    }
}

// A value that is missing or is not a string comes out as empty text, so a wrong shape of the JSON
// shows up as a failed comparison.
std::string Text(const QJsonValue& value) { return value.toString().toStdString(); }

// The practice list names the demo's practices on the server, one as written
// and one upper-cased with backslashes as the chooser asks for it, and one
// whose server dictionary names no database, also upper-cased: what the run
// shows names the file it opened, and check says what it found.
TEST_F(ServerCliTest, APracticeOfTheListIsNamedByTheFileItOpened)
{
    // These databases belong to this test because the practice list under its root gets an extra
    // entry.
    const std::string pathsPrefix = prefix + "paths_";
    for (const char* folder : {"aldergrove", "birchwood"})
        TestCluster().RunAsSuperuser("CREATE DATABASE " + pathsPrefix + folder + " OWNER \"user\"");
    TempDir dir;
    const std::filesystem::path root = dir.path() / "demo";
    const ProcessOutcome demo = cli.Run(QStringList{"demo", Q(root), "--transactions", "300", "--database-prefix",
                                                    QString::fromStdString(pathsPrefix)} +
                                        ServerOptions());
    ASSERT_EQ(demo.exitCode, 0) << demo.err;
    // The third practice gets a folder with a dictionary that has the mark and a host but no
    // database line, so opening it fails before any server is contacted.
    std::filesystem::create_directory(root / "broken");
    const std::string broken = Utf8FromPath(root / "broken" / "MWDDF.ADD");
    WriteFile(broken, std::string(ServerDictionaryMark) + "\nhost = db\n");
    const ProcessOutcome listed = cli.Run({"sql", Q(root),
                                           QString::fromStdString("Insert Into MWDBLIST (\"Dataset Name\", \"Data "
                                                                  "Path\") Values ('Broken Dictionary', '" +
                                                                  ChooserStylePath(root / "broken") + "')")});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;

    // One practice that cannot be opened turns the exit code to 1, but the run goes on: the other
    // two must still be in the output with their results.
    const ProcessOutcome check = cli.Run({"check", "--root", Q(root), "--every-practice", "--all", "--json"});
    EXPECT_EQ(check.exitCode, 1) << check.err;
    const QJsonArray practices = QJsonDocument::fromJson(QByteArray::fromStdString(check.out))["practices"].toArray();
    ASSERT_EQ(practices.size(), 3) << check.out;
    // The tail that both locations share. A whole location reads like "database NAME on HOST port
    // NUMBER".
    const std::string server = " on " + TestCluster().ClientHost() + " port " + std::to_string(TestCluster().Port());
    const struct {
        const char* folder;
        const char* database;
    } demoPractices[] = {{"Aldergrove", "aldergrove"}, {"Birchwood", "birchwood"}};
    for (qsizetype i = 0; i < 2; ++i) {
        SCOPED_TRACE(demoPractices[i].folder);
        // The folders on disk are capitalized and the databases are lower case, so each practice
        // carries both spellings. The path is compared with the real folder, not with the
        // upper-cased entry of the list.
        ExpectSamePath(Text(practices[i]["dictionary"]), Utf8FromPath(root / demoPractices[i].folder / "MWDDF.ADD"));
        EXPECT_EQ(Text(practices[i]["engine"]), "server");
        EXPECT_EQ(Text(practices[i]["location"]), "database " + pathsPrefix + demoPractices[i].database + server);
        // Qt tells a null value from a missing key, and isNull is false for the latter. The error
        // key must therefore be present and null when a practice succeeded.
        EXPECT_TRUE(practices[i]["error"].isNull()) << Text(practices[i]["error"]);
    }
    const std::string refused = "Server dictionary " + broken + ": database is missing.";
    ExpectSamePath(Text(practices[2]["dictionary"]), broken);
    ExpectSamePath(Text(practices[2]["error"]), refused);  // the path in it as on disk
    // With --json the failure is still told in words on standard error, under the practice's name
    // from the list.
    EXPECT_NE(check.err.find("Practice 'Broken Dictionary': "), std::string::npos) << check.err;

    const ProcessOutcome lines =
        cli.Run({"check", "--root", Q(root), "--practice", "Birchwood Pediatrics", "--cases", "--claims"});
    EXPECT_EQ(lines.exitCode, 3) << lines.err;
    const std::vector<std::string> found = Lines(lines.out);
    ASSERT_EQ(found.size(), 6u) << lines.out;
    for (std::size_t line = 0; line < 5; ++line) {
        // The last seven characters are the length of " found." with its leading blank. The loop
        // covers the first five of the six lines.
        EXPECT_EQ(found[line].substr(found[line].size() - 7), " found.") << found[line];
        EXPECT_NE(found[line].find(" orphaned "), std::string::npos) << found[line];
    }
    // Compares the first two characters, so a count such as "10 " passes and only a plain zero
    // fails.
    EXPECT_NE(found[0].substr(0, 2), "0 ") << "the demo has orphaned cases";
}

// check and fix --dry-run leave the server's numbering exactly where it
// stood, though a transaction names numbers far ahead of it (a mistyped
// case number, which the server could not number past); a fix moves each
// sequence past the number it wrote.
TEST(ServerNumberingCliTest, CheckAndADryRunLeaveEverySequenceWhereItStoodAndAFixMovesItPastTheLargestNumber)
{
    PracticeFixture practice(PracticeEngine::Server);
    AddMistypedNumbers(practice);
    const QStringList practiceOption = {"--dictionary", Q(practice.DictionaryPath())};
    // Pins the starting point, so that the comparisons in the loop cannot pass on a fixture that
    // was set up differently.
    ASSERT_EQ(NumberingOf(practice.Connection()), kNumberingBeforeRepair);

    struct Case {
        QStringList arguments;
        int exitCode;
    };
    // A check that finds orphans ends with 3, while a dry run of a fix that goes through ends with
    // 0, although both meet the same orphans.
    const Case rehearsals[] = {
        {{"check", "--cases"}, 3},
        {{"check", "--claims"}, 3},
        {{"check", "--all"}, 3},
        {{"fix", "--dry-run", "--all"}, 0},
    };
    const Cli cli;
    for (const Case& c : rehearsals) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProcessOutcome run = cli.Run(c.arguments + practiceOption);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // PostgreSQL does not undo a sequence's steps when a transaction is rolled back. A
        // rehearsal that drew numbers and then rolled back would leave no rows but would show
        // here.
        EXPECT_EQ(NumberingOf(practice.Connection()), kNumberingBeforeRepair);
    }

    const ProcessOutcome fix = cli.Run(QStringList{"fix", "--all"} + practiceOption);
    EXPECT_EQ(fix.exitCode, 0) << fix.err;
    // Only after the real fix may the numbering differ from the start, and then it must match the
    // mistyped numbers themselves.
    EXPECT_EQ(NumberingOf(practice.Connection()), kMistypedNumbers);
}

// A practice on the server reached by tolvane-cli `sql`, over the socket or
// over TCP (where the password is checked).
class ServerReachTest : public ::testing::Test {
protected:
    // Writes two dictionaries for the same database, one per way of reaching it. They have the
    // same file name, so the TCP one needs a folder of its own.
    void SetUp() override
    {
        std::filesystem::create_directory(folder.path() / "tcp");
        WriteFile(socketPath, ServerDictionaryText(DictionaryFor(database)));
        WriteFile(tcpPath, ServerDictionaryText(DictionaryFor(database, Reach::Tcp)));
    }

    // The order of these members matters: they are initialized from top to bottom, and both paths
    // are built from the folder.
    TempDir folder;
    std::string database = TestCluster().CreateDatabase();
    std::string socketPath = (folder.path() / "MWDDF.ADD").string();
    std::string tcpPath = (folder.path() / "tcp" / "MWDDF.ADD").string();
};

// Environment variables, each set on its own run.
struct EnvironmentCase {
    // A list, since some settings work only together: PGSERVICE needs PGSERVICEFILE to say where
    // the service is defined.
    std::vector<std::pair<QString, QString>> variables;
};

TEST_F(ServerReachTest, TheEnvironmentChangesNeitherServerNorDatabaseNorUser)
{
    const std::string serviceFile = (folder.path() / "services.conf").string();
    // A service entry that would lead to another database as another user, if libpq were allowed
    // to follow it.
    WriteFile(serviceFile, "[elsewhere]\nhostaddr=127.0.0.1\ndbname=postgres\nuser=postgres\n");
    // The first case sets nothing and serves as the baseline. The others set variables that libpq
    // reads for whatever a program leaves open, and all must give the same answer as the baseline.
    const EnvironmentCase cases[] = {
        {{}},
        {{{"PGHOST", "/nowhere"}}},
        {{{"PGHOSTADDR", "127.0.0.1"}}},
        {{{"PGPORT", QString::number(FreeLocalPort())}}},
        {{{"PGDATABASE", "postgres"}}},
        {{{"PGUSER", "postgres"}}},
        {{{"PGSERVICE", "elsewhere"}, {"PGSERVICEFILE", QString::fromStdString(serviceFile)}}},
        {{{"PGOPTIONS", "-c search_path=nowhere"}}},
        {{{"PGTARGETSESSIONATTRS", "standby"}}},
        {{{"PGSSLMODE", "verify-full"}}},
    };
#ifdef _WIN32
    const char* const address = "127.0.0.1";  // a Windows program reaches the server over TCP alone
#else
    const char* const address = "socket";
#endif
    // The expected header and row, separated by tabs. Over a Unix socket inet_server_addr is null,
    // which the statement turns into the word socket. The last column is PostgreSQL's default
    // search path, so the PGOPTIONS case would show as nowhere.
    const std::string reached = "d\tu\ta\tp\n" + database + "\tuser\t" + address + "\t\"$user\", public\n";
    for (const EnvironmentCase& c : cases) {
        // A new Cli for each case, so that variables of earlier cases do not pile up.
        Cli cli;
        for (const auto& [name, value] : c.variables) cli.SetEnvironment(name, value);
        SCOPED_TRACE(c.variables.empty() ? "" : c.variables.front().first.toStdString());
        const ProcessOutcome run =
            cli.Run({"sql", Q(socketPath),
                     "Select current_database() d, current_user u, coalesce(host(inet_server_addr()), 'socket') a, "
                     "current_setting('search_path') p"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, reached);
    }
}

TEST_F(ServerReachTest, TheWordsAfterThePathAreOneStatement)
{
    // The words join to "Select 1 + 2 As three, current_database() d -- a comment". The two dashes
    // must reach the server as the start of an SQL comment and not be taken for an option.
    const ProcessOutcome run = Cli().Run(
        {"sql", Q(socketPath), "Select", "1 + 2", "As", "three,", "current_database()", "d", "--", "a comment"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "three\td\n3\t" + database + "\n");
}

TEST_F(ServerReachTest, ThePasswordIsTheDictionaryPasswordAlone)
{
    const std::filesystem::path home = folder.path() / "home";
    std::filesystem::create_directory(home);
    // The four stars match any host, port, database and user, so this line would supply the right
    // password if libpq consulted the file.
    const std::string passwordLine = std::string("*:*:*:*:") + ThrowawayCluster::UserPassword + "\n";
    WriteFile((home / ".pgpass").string(), passwordLine);
    // On Unix, libpq ignores a password file that group or others can read. With wider permissions
    // the test would pass without showing anything.
    std::filesystem::permissions(home / ".pgpass",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The dictionary password is empty; each case offers the right one elsewhere.
    const EnvironmentCase cases[] = {
        {{{"PGPASSWORD", ThrowawayCluster::UserPassword}}},
        {{{"HOME", Q(home)}}},
        {{{"PGPASSFILE", Q(home / ".pgpass")}}},
    };
    for (const EnvironmentCase& c : cases) {
#ifdef _WIN32
        // Windows keeps no empty variable: the password comes from the Credential
        // Manager of the tests' Wine prefix, which holds none.
        Cli cli(true);
#else
        Cli cli;
#endif
        for (const auto& [name, value] : c.variables) cli.SetEnvironment(name, value);
        SCOPED_TRACE(c.variables.front().first.toStdString());
        const ProcessOutcome run = cli.Run({"sql", Q(tcpPath), "Select 1 x"});
        EXPECT_EQ(run.exitCode, 1) << run.out;
        // This wording means that no password was sent at all. Had one been taken from these
        // places, the login would have succeeded.
        EXPECT_NE(run.err.find("no password supplied"), std::string::npos) << run.err;
    }
    // The counterpart: the same password in Tolvane's own variable opens the connection, so the
    // refusals above are due to where the password was offered.
    Cli presented;
    presented.SetEnvironment("TOLVANE_DICTIONARY_PASSWORD", ThrowawayCluster::UserPassword);
    const ProcessOutcome run = presented.Run({"sql", Q(tcpPath), "Select 1 x"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

// A login the server refuses for its password (none, or a wrong one) says
// where Tolvane took the password from and the ways to give the right one.
TEST_F(ServerReachTest, ARefusedLoginSaysWhereThePasswordCameFromAndHowToGiveOne)
{
    const std::string place =
        "Cannot connect to database " + database + " on 127.0.0.1 port " + std::to_string(TestCluster().Port()) + ": ";
    const std::string fromVariable =
        "Tolvane took the password from the environment variable TOLVANE_DICTIONARY_PASSWORD";
    const std::string ways = " Give the dictionary password with --password-file FILE (a file of your own, readable "
                             "by you alone), in the environment variable TOLVANE_DICTIONARY_PASSWORD (which takes the "
                             "place of the keyring), or in the keyring with tolvane-cli set-password.\n";
    // The three sources differ in the variable: set but empty, set to a wrong password, and not
    // set at all. The optional keeps the first and the last apart, because their messages differ.
    const struct {
        std::optional<QString> variable;  // unset when empty
        std::string refusal;              // what the server or libpq said
        std::string origin;
    } cases[] = {
        {"", "fe_sendauth: no password supplied.", fromVariable + ", which holds the empty password."},
        {"wr0ng-Pa55word", "password authentication failed for user \"user\".", fromVariable + "."},
        {std::nullopt, "fe_sendauth: no password supplied.",
         "Tolvane found no password: TOLVANE_DICTIONARY_PASSWORD is not set, and the keyring holds none or cannot be "
         "reached here."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        Cli cli(true);  // the store is one of the sources; the test's own holds nothing
        // Points the session bus at a socket that does not exist, so a keyring on the machine
        // running the tests cannot supply a password.
        cli.SetEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Q(folder.path() / "no-bus"));
        if (c.variable) cli.SetEnvironment("TOLVANE_DICTIONARY_PASSWORD", *c.variable);
        for (const QStringList& command : {QStringList{"sql", Q(tcpPath), "Select 1 x"},
                                           QStringList{"check", "--dictionary", Q(tcpPath), "--all"}}) {
            const ProcessOutcome run = cli.Run(command);
            EXPECT_EQ(run.exitCode, 1);
            const std::size_t refusal = run.err.find(c.refusal + " " + c.origin + ways);
            EXPECT_NE(refusal, std::string::npos) << run.err;
            EXPECT_EQ(run.err.find(place), 0u) << run.err;
            // The message must end right after the advice. The sum is the refusal's position plus
            // the lengths of refusal, one blank, origin and advice; anything added or repeated at
            // the end makes the text longer than that.
            EXPECT_EQ(run.err.size(), refusal + c.refusal.size() + 1 + c.origin.size() + ways.size()) << run.err;
        }
    }
}

// libpq says two sentences of a server that is not there; each ends once.
TEST_F(ServerReachTest, AStoppedServerIsToldInSentencesThatEachEndOnce)
{
    ServerDictionary dictionary = DictionaryFor(database, Reach::Tcp);
    const int port = FreeLocalPort();
    dictionary.port = std::to_string(port);
    // Replaces the TCP dictionary from SetUp with one that names a port nobody listens on.
    WriteFile(tcpPath, ServerDictionaryText(dictionary));
    const Cli cli;
    for (const QStringList& command :
         {QStringList{"sql", Q(tcpPath), "Select 1 x"}, QStringList{"fix", "--dictionary", Q(tcpPath), "--all"}}) {
        const ProcessOutcome run = cli.Run(command);
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
        const std::string& err = run.err;
        EXPECT_EQ(err.find("Cannot connect to database " + database + " on 127.0.0.1 port " + std::to_string(port) +
                           ": connection to server at \"127.0.0.1\", port " + std::to_string(port) +
                           " failed: Connection refused"),
                  0u)
            << err;
        const std::string last = ". Is the server running on that host and accepting TCP/IP connections? The server "
                                 "dictionary " +
                                 tcpPath + " names the server and the database.\n";
        // The last occurrence must begin exactly its own length before the end, which means that
        // the message ends with this text.
        EXPECT_EQ(err.rfind(last), err.size() - last.size()) << err;
        // The server's sentence ends in a question mark, and a full stop added after it without
        // looking would give this pair.
        EXPECT_EQ(err.find("?."), std::string::npos) << err;
    }
}

// A database named in a server dictionary that holds none of the practice's
// tables is said to be so, as a folder without them is.
TEST_F(ServerReachTest, ADatabaseWithoutAPracticeIsNamedWithItsServerDictionary)
{
    const ServerDictionary dictionary = DictionaryFor(database);
    const std::string says = "The database " + database + " on " + dictionary.host + " port " + dictionary.port +
                             " named in the server dictionary " + socketPath +
                             " holds no practice (it has none of the tables MWCAS, MWPAT, MWPRO, MWCLA, MWINS and "
                             "MWPHY); the server dictionary must name the database that holds the practice.\n";
    const Cli cli;
    for (const char* command : {"fix", "check"}) {
        const ProcessOutcome run = cli.Run({command, "--dictionary", Q(socketPath), "--all"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        // The whole text is compared, so both commands must say the same thing once and add
        // nothing.
        EXPECT_EQ(run.err, says);
    }
}

TEST_F(ServerReachTest, EachFailureIsReportedOnceAndTheServersNoticesAreNotShown)
{
    // The function sends a warning and then ends its own session, so the client receives a notice
    // first and a broken connection right after.
    TestCluster().RunAsSuperuser("CREATE FUNCTION leave_now() RETURNS integer LANGUAGE plpgsql AS $$ BEGIN "
                                 "RAISE WARNING 'the server is going down'; "
                                 "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN 1; END $$",
                                 database);
    struct Case {
        std::string path;
        const char* password;
        const char* statement;
        const char* failure;  // what standard error says, once
    };
    // The wrong password goes over TCP, where it is checked, and fails before the statement runs.
    // The second case logs in properly and loses the connection during the statement.
    const Case cases[] = {
        {tcpPath, "wrong password", "Select 1 x", "password authentication failed for user \"user\""},
        {socketPath, TestDictionaryPassword(), "Select leave_now() x", "The connection to the server was lost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        Cli cli;
        cli.SetEnvironment("TOLVANE_DICTIONARY_PASSWORD", c.password);
        const ProcessOutcome run = cli.Run({"sql", Q(c.path), c.statement});
        EXPECT_EQ(run.exitCode, 1);
        const std::vector<std::string> lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        const std::size_t first = run.err.find(c.failure);
        EXPECT_NE(first, std::string::npos) << run.err;
        // Searches again from one character after the first match, so a failure told twice on the
        // same line is caught as well.
        EXPECT_EQ(run.err.find(c.failure, first + 1), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("going down"), std::string::npos) << run.err;
    }
}

}  // namespace
