// tolvane-cli fix on a terminal while the practice's server is frozen: the
// run's server process stopped (SIGSTOP), as a storage hang or a paused
// virtual machine stops it, while its machine still answers for the link.
// The progress line says how long the server has kept the run waiting; the
// run goes on when the server does, and its JSON document and log entry
// record the wait, also when the run ends waiting.
#include "tests/cli/CliRunner.h"
#include "tests/cli/ProgramOnTerminal.h"
#include "tests/support/LogSocket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <regex>
#include <thread>

#include <sys/wait.h>

namespace {

const char* const kPractice = "Aldergrove Family Practice";
const char* const kDatabase = "frozen_aldergrove";

// The first value `sql` reads, as the cluster's superuser; empty for none.
std::string ValueAsSuperuser(const ThrowawayCluster& cluster, const std::string& sql)
{
    const std::string port = std::to_string(cluster.Port());
    const char* keys[] = {"host", "port", "dbname", "user", nullptr};
    const char* values[] = {cluster.SocketFolder().c_str(), port.c_str(), "postgres", "postgres", nullptr};
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdbParams(keys, values, 0), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) return "";
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn.get(), sql.c_str()), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) == 0) return "";
    return PQgetvalue(result.get(), 0, 0);
}

// A server process stopped, and let go on however the test ends.
class FrozenProcess {
public:
    explicit FrozenProcess(pid_t pid) : FPid(pid) { kill(FPid, SIGSTOP); }
    ~FrozenProcess() { Thaw(); }
    FrozenProcess(const FrozenProcess&) = delete;
    FrozenProcess& operator=(const FrozenProcess&) = delete;

    void Thaw()
    {
        if (FPid > 0) kill(FPid, SIGCONT);
        FPid = 0;
    }
    // Ends it as a crash would: the link goes without an answer.
    void Kill()
    {
        if (FPid > 0) kill(FPid, SIGKILL);
        FPid = 0;
    }

private:
    pid_t FPid;
};

// The demo's practices on a cluster of the test's own (its server processes
// are stopped and killed), the first one's server made to pause once on the
// cases step's inserts: the point where the test freezes the run's server.
class FrozenServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* database : {"frozen_aldergrove", "frozen_birchwood"})
            cluster.RunAsSuperuser(std::string("CREATE DATABASE ") + database + " OWNER \"user\"");
        const ProcessOutcome demo =
            cli.Run({"demo", Q(root.path()), "--transactions", "2000", "--database-prefix", "frozen_", "--host",
                     QString::fromStdString(cluster.SocketFolder()), "--port", QString::number(cluster.Port())});
        ASSERT_EQ(demo.exitCode, 0) << demo.err;
    }

    // The first insert into MWCAS of each session takes two seconds on the
    // server, long enough for the test to catch it there.
    void PauseOnTheFirstCase()
    {
        cluster.RunAsSuperuser("CREATE FUNCTION pause_once() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "IF current_setting('frozen.paused', true) IS DISTINCT FROM 'yes' THEN "
                               "PERFORM set_config('frozen.paused', 'yes', false); PERFORM pg_sleep(2); END IF; "
                               "RETURN NULL; END $$; "
                               "CREATE TRIGGER pause AFTER INSERT ON mwcas EXECUTE FUNCTION pause_once()",
                               kDatabase);
    }

    std::vector<std::string> Fix(const std::vector<std::string>& more) const
    {
        std::vector<std::string> words = {"fix", "--root", root.path().string(), "--practice", kPractice, "--all"};
        words.insert(words.end(), more.begin(), more.end());
        return words;
    }

    std::vector<std::string> Environment() const
    {
        return EnvironmentWith({"XDG_CONFIG_HOME=" + settings.path().string(),
                                "TOLVANE_DICTIONARY_PASSWORD=", "TOLVANE_LOG_SOCKET=" + log.Path()});
    }

    // The server process of the run, once it is in the pause; 0 if the run never got there.
    pid_t RunInThePause() const
    {
        for (int tries = 0; tries < 6000; ++tries) {
            const std::string pid =
                ValueAsSuperuser(cluster, "SELECT pid FROM pg_stat_activity WHERE "
                                          "application_name = 'Tolvane' AND wait_event = 'PgSleep'");
            if (!pid.empty()) return static_cast<pid_t>(std::stol(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    ThrowawayCluster cluster;
    TempDir root;
    TempDir settings;
    LogSocket log;
    Cli cli;
};

// Each stretch the progress line was written with, in order.
std::vector<std::string> Drawn(const std::string& terminal)
{
    std::vector<std::string> texts;
    std::size_t from = 0;
    while ((from = terminal.find('\r', from)) != std::string::npos) {
        const std::size_t end = terminal.find_first_of("\r\n", from + 1);
        std::string text = terminal.substr(from + 1, end == std::string::npos ? end : end - from - 1);
        text.erase(text.find_last_not_of(' ') + 1);
        if (!text.empty()) texts.push_back(text);
        from = from + 1;
    }
    return texts;
}

const std::regex kWaitShown("Waiting for the server: no answer for ([0-9]+) s");

// The seconds of each waiting line drawn, in order.
std::vector<int> WaitsShown(const std::vector<std::string>& drawn)
{
    std::vector<int> seconds;
    std::smatch match;
    for (const std::string& text : drawn)
        if (std::regex_match(text, match, kWaitShown)) seconds.push_back(std::stoi(match[1]));
    return seconds;
}

TEST_F(FrozenServer, TheProgressLineCountsTheWaitAndTheRunThenEndsAsUsual)
{
    const ProcessOutcome dryRun =
        cli.Run({"fix", "--root", Q(root.path()), "--practice", kPractice, "--all", "--dry-run"});
    ASSERT_EQ(dryRun.exitCode, 0) << dryRun.err;
    PauseOnTheFirstCase();

    ProgramOnTerminal run(Fix({}), Environment(), Sink::File, Sink::Terminal);
    const pid_t server = RunInThePause();
    ASSERT_NE(server, 0) << run.Shown();
    {
        FrozenProcess frozen(server);
        EXPECT_TRUE(run.WaitFor("Waiting for the server: no answer for 7 s")) << run.Shown();
    }
    const int status = run.WaitForEnd();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.Shown();

    const std::vector<std::string> drawn = Drawn(run.Shown());
    const std::vector<int> seconds = WaitsShown(drawn);
    ASSERT_GE(seconds.size(), 3u) << run.Shown();
    EXPECT_EQ(std::vector<int>(seconds.begin(), seconds.begin() + 3), (std::vector<int>{5, 6, 7})) << run.Shown();
    for (std::size_t at = 1; at < seconds.size(); ++at) EXPECT_EQ(seconds[at], seconds[at - 1] + 1);
    // Once the server answers, the step's progress is back on the line.
    const auto lastWait = std::find_if(drawn.rbegin(), drawn.rend(),
                                       [](const std::string& text) { return std::regex_match(text, kWaitShown); });
    ASSERT_NE(lastWait, drawn.rbegin()) << "the line shows more than the wait";
    EXPECT_TRUE(std::regex_match(*(lastWait - 1), std::regex("[a-z ]+: ([0-9]+ of [0-9]+ rows?|searching)")))
        << *(lastWait - 1);
    EXPECT_EQ(Lines(run.Out()), Lines(dryRun.out)) << "the usual lines";

    const std::optional<std::string> entry = log.Next();
    ASSERT_TRUE(entry.has_value());
    std::smatch waited;
    ASSERT_TRUE(std::regex_search(*entry, waited, std::regex(" committed; waited for the server: ([0-9]+) s$")))
        << *entry;
    EXPECT_EQ(std::stoi(waited[1]), seconds.back());
}

TEST_F(FrozenServer, ARunThatEndsWaitingSaysItHadNoAnswer)
{
    PauseOnTheFirstCase();
    ProgramOnTerminal run(Fix({"--json"}), Environment(), Sink::File, Sink::Terminal);
    const pid_t server = RunInThePause();
    ASSERT_NE(server, 0) << run.Shown();
    {
        FrozenProcess frozen(server);
        EXPECT_TRUE(run.WaitFor("Waiting for the server: no answer for 6 s")) << run.Shown();
        frozen.Kill();
    }
    const int status = run.WaitForEnd();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << run.Shown();

    const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out())).object();
    const QJsonArray waits = document["serverWaits"].toArray();
    ASSERT_EQ(waits.size(), 1) << run.Out();
    EXPECT_FALSE(waits[0]["answered"].toBool(true));
    EXPECT_GE(waits[0]["seconds"].toInt(), 6);
    EXPECT_NE(document["error"].toString().indexOf("connection to the server was lost"), -1) << run.Out();

    const std::optional<std::string> entry = log.Next();
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(std::regex_search(*entry, std::regex("; waited for the server: [0-9]+ s without an answer; failed: ")))
        << *entry;
}

}  // namespace
