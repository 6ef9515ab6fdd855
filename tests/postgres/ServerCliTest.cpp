// tolvane-cli with practices on the server, as an administrator runs it: the
// demo put on the server, repaired with the same lines and placeholders as
// its local twin, a server dictionary written for an existing database, the
// environment that cannot lead a run elsewhere, and one message per failure.
#include "tests/cli/CliRunner.h"
#include "tests/postgres/ServerFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace {

const char* const kPractices[] = {"Aldergrove Family Practice", "Birchwood Pediatrics"};

class ServerCliTest : public ::testing::Test {
protected:
    // The demo's databases, empty and owned by the practices' role, under a
    // prefix of this program's own.
    static void SetUpTestSuite()
    {
        prefix = "cli" + ThrowawayCluster::ProgramTag() + "_";
        for (const char* folder : {"aldergrove", "birchwood"})
            TestCluster().RunAsSuperuser("CREATE DATABASE " + prefix + folder + " OWNER \"user\"");
    }

    QStringList ServerOptions() const
    {
        return {"--host", QString::fromStdString(TestCluster().ClientHost()), "--port",
                QString::number(TestCluster().Port())};
    }

    static std::string prefix;
    Cli cli;
};

std::string ServerCliTest::prefix;

// The count lines as they stand, the placeholder lines in sorted order (the
// engines may find orphans of one step in different orders).
std::vector<std::string> LinesWithPlaceholdersSorted(const std::string& out)
{
    std::vector<std::string> lines = Lines(out);
    auto first = lines.begin();
    while (first != lines.end()) {
        auto last = std::find_if(first, lines.end(),
                                 [](const std::string& line) { return line.find('\t') == std::string::npos; });
        std::sort(first, last);
        first = last == lines.end() ? last : last + 1;
    }
    return lines;
}

TEST_F(ServerCliTest, TheDemoOnTheServerIsRepairedLikeItsLocalTwin)
{
    TempDir serverRoot;
    TempDir localRoot;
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
        const ProcessOutcome serverFix = cli.Run(fix + QStringList{"--root", Q(serverRoot.path())});
        const ProcessOutcome localFix = cli.Run(fix + QStringList{"--root", Q(localRoot.path())});
        ASSERT_EQ(serverFix.exitCode, 0) << serverFix.err;
        EXPECT_EQ(LinesWithPlaceholdersSorted(serverFix.out), LinesWithPlaceholdersSorted(localFix.out));
        EXPECT_NE(serverFix.out.find("\nMWCAS\t"), std::string::npos);
    }
}

TEST_F(ServerCliTest, ADemoThatFailsOnTheServerLeavesItsDatabasesEmptyAndItsFolderGone)
{
    // The first practice's database is there, the second's is missing: the
    // demo fails after the first practice is complete.
    const std::string partPrefix = prefix + "part_";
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
    EXPECT_NO_THROW(TestCluster().RunAsSuperuser("DO $$BEGIN IF EXISTS (SELECT FROM pg_class c JOIN pg_namespace n "
                                                 "ON n.oid = c.relnamespace WHERE n.nspname = 'public') "
                                                 "THEN RAISE 'the database is not empty'; END IF; END$$",
                                                 first));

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
    const std::string seqPrefix = prefix + "seq_";
    for (const char* folder : {"aldergrove", "birchwood"})
        TestCluster().RunAsSuperuser("CREATE DATABASE " + seqPrefix + folder + " OWNER \"user\"");
    TempDir root;
    const QStringList demo = QStringList{"demo", Q(root.path()),      "--transactions",
                                         "500",  "--database-prefix", QString::fromStdString(seqPrefix)} +
                             ServerOptions();
    ASSERT_EQ(cli.Run(demo).exitCode, 0);
    TestCluster().RunAsSuperuser(kSequencesBehind, seqPrefix + "aldergrove");
    const QStringList practice = {"--root", Q(root.path()), "--practice", kPractices[0]};

    // The providers step switches no column: a check of it alone moves no sequence.
    for (int round = 0; round < 2; ++round) {
        const ProcessOutcome check = cli.Run(QStringList{"check", "--providers"} + practice);
        EXPECT_EQ(check.exitCode, 4) << check.err;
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
    const ProcessOutcome json = cli.Run(QStringList{"check", "--providers", "--json"} + practice);
    const QJsonObject damage =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object()["damage"].toObject();
    EXPECT_EQ(damage["part"].toString(), "sequence");
    EXPECT_EQ(damage["table"].toString().toUpper(), "MWCAS");
    EXPECT_EQ(damage["column"].toString(), "Case Number");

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
    TestCluster().RunAsSuperuser("ALTER TABLE mwtrn OWNER TO \"user\"", database);
    TempDir folder;
    const QString path = Q(folder.path() / "MWDDF.ADD");
    const QStringList write =
        QStringList{"server-dictionary", path, "--database", QString::fromStdString(database)} + ServerOptions();

    const ProcessOutcome written = cli.Run(write);
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const ProcessOutcome count = cli.Run({"sql", path, "Select count(*) n From MWTRN"});
    EXPECT_EQ(count.exitCode, 0) << count.err;
    EXPECT_EQ(count.out, "n\n0\n");

    const ProcessOutcome again = cli.Run(write);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;

    struct Case {
        QStringList arguments;
        const char* says;
    };
    const Case usage[] = {
        {{"server-dictionary", Q(folder.path() / "other.add"), "--host", "db"}, "--database"},
        {{"server-dictionary", Q(folder.path() / "other.add"), "--database", "x"}, "--host"},
        {{"demo", Q(folder.path() / "demo"), "--port", "5433"}, "--host"},
    };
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
    for (const Case& c : refusedValues) {
        const ProcessOutcome refused =
            cli.Run(QStringList{"server-dictionary", Q(folder.path() / "other.add")} + c.arguments);
        EXPECT_EQ(refused.exitCode, 1) << c.arguments.join(' ').toStdString();
        EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
        EXPECT_EQ(refused.err.find('\x1b'), std::string::npos) << refused.err;
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "other.add"));
    }
}

// A practice on the server reached by tolvane-cli `sql`, over the socket or
// over TCP (where the password is checked).
class ServerReachTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(folder.path() / "tcp");
        WriteFile(socketPath, ServerDictionaryText(DictionaryFor(database)));
        WriteFile(tcpPath, ServerDictionaryText(DictionaryFor(database, Reach::Tcp)));
    }

    TempDir folder;
    std::string database = TestCluster().CreateDatabase();
    std::string socketPath = (folder.path() / "MWDDF.ADD").string();
    std::string tcpPath = (folder.path() / "tcp" / "MWDDF.ADD").string();
};

// Environment variables, each set on its own run.
struct EnvironmentCase {
    std::vector<std::pair<QString, QString>> variables;
};

TEST_F(ServerReachTest, TheEnvironmentChangesNeitherServerNorDatabaseNorUser)
{
    const std::string serviceFile = (folder.path() / "services.conf").string();
    WriteFile(serviceFile, "[elsewhere]\nhostaddr=127.0.0.1\ndbname=postgres\nuser=postgres\n");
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
    const std::string reached = "d\tu\ta\tp\n" + database + "\tuser\t" + address + "\t\"$user\", public\n";
    for (const EnvironmentCase& c : cases) {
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

TEST_F(ServerReachTest, ThePasswordIsTheDictionaryPasswordAlone)
{
    const std::filesystem::path home = folder.path() / "home";
    std::filesystem::create_directory(home);
    const std::string passwordLine = std::string("*:*:*:*:") + ThrowawayCluster::UserPassword + "\n";
    WriteFile((home / ".pgpass").string(), passwordLine);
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
        EXPECT_NE(run.err.find("no password supplied"), std::string::npos) << run.err;
    }
    Cli presented;
    presented.SetEnvironment("TOLVANE_DICTIONARY_PASSWORD", ThrowawayCluster::UserPassword);
    const ProcessOutcome run = presented.Run({"sql", Q(tcpPath), "Select 1 x"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_F(ServerReachTest, EachFailureIsReportedOnceAndTheServersNoticesAreNotShown)
{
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
        EXPECT_EQ(run.err.find(c.failure, first + 1), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("going down"), std::string::npos) << run.err;
    }
}

}  // namespace
