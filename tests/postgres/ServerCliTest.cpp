// tolvane-cli with practices on the server, as an administrator runs it: the
// demo put on the server, repaired with the same lines and placeholders as
// its local twin, and a server dictionary written for an existing database.
#include "tests/cli/CliRunner.h"
#include "tests/postgres/ServerFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

namespace {

const char* const kPractices[] = {"Aldergrove Family Practice", "Birchwood Pediatrics"};

class ServerCliTest : public ::testing::Test {
protected:
    // The demo's databases, empty and owned by the practices' role, under a
    // prefix of this program's own.
    static void SetUpTestSuite()
    {
        prefix = "cli" + std::to_string(getpid()) + "_";
        for (const char* folder : {"aldergrove", "birchwood"})
            TestCluster().RunAsSuperuser("CREATE DATABASE " + prefix + folder + " OWNER \"user\"");
    }

    QStringList ServerOptions() const
    {
        return {"--host", QString::fromStdString(TestCluster().SocketFolder()), "--port",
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
    const ProcessOutcome badMode = cli.Run({"server-dictionary", Q(folder.path() / "other.add"), "--host", "db",
                                            "--database", "x", "--sslmode", "always"});
    EXPECT_EQ(badMode.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "other.add"));
}

}  // namespace
