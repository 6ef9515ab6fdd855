// A workstation that vanishes in the middle of a run on a server practice.
// tolvane-cli runs in a network namespace of the test's own, reaching a
// cluster of the test's own over TCP; at a chosen stage of the run the
// cable is pulled for good. The server must let go of the run's session,
// its repair lock and the rows of the step under way within
// ServerDropSeconds, whatever the run was doing; the workstation reports
// the lost link; another run then succeeds, and the practice holds each
// step of the cut run whole or not at all.
#include "db/postgres/RemoteServer.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/NetworkNamespace.h"
#include "tests/support/TempDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Where the run is when the cable goes, as the server shows it in
// pg_stat_activity: a condition on the run's session.
struct CutStage {
    const char* name;
    const char* condition;
};

const CutStage kStages[] = {
    {"InTheMiddleOfASearch", "state = 'active' AND query ILIKE 'select%mwtrn%'"},
    // Once a step has written a row its transaction has an id, until it
    // commits: the inserts are under way (sent ahead, in batches).
    {"InTheMiddleOfTheInserts", "backend_xid IS NOT NULL"},
};

// The steps as the JSON document names them, and the tables they write.
const char* const kStepKeys[] = {"cases", "charts", "procedures", "claims", "insurance", "providers"};
const char* const kStepTables[] = {"mwcas", "mwpat", "mwpro", "mwcla", "mwins", "mwphy"};

// What each step of a run's JSON document kept: its count if it committed,
// else 0 (a step that did not end is not in the document).
std::vector<long long> KeptPerStep(const QJsonObject& report)
{
    std::vector<long long> kept(6, 0);
    for (const QJsonValue& value : report.value("steps").toArray()) {
        const QJsonObject step = value.toObject();
        for (int i = 0; i < 6; ++i)
            if (step.value("step").toString() == kStepKeys[i] && step.value("committed").toBool())
                kept[i] = step.value("count").toInteger();
    }
    return kept;
}

struct PgConnDeleter {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using Conn = std::unique_ptr<PGconn, PgConnDeleter>;

// A superuser's view of the cluster over its unix socket.
class Monitor {
public:
    Monitor(const ThrowawayCluster& cluster, const std::string& database)
    {
        const std::string info = "host=" + cluster.SocketFolder() + " port=" + std::to_string(cluster.Port()) +
                                 " dbname=" + database + " user=postgres";
        FConn.reset(PQconnectdb(info.c_str()));
        if (PQstatus(FConn.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(FConn.get()));
    }

    long long Number(const std::string& sql)
    {
        std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(FConn.get(), sql.c_str()), PQclear);
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) throw std::runtime_error(PQerrorMessage(FConn.get()));
        return std::stoll(PQgetvalue(result.get(), 0, 0));
    }

private:
    Conn FConn;
};

class VanishedWorkstationTest : public ::testing::TestWithParam<CutStage> {
protected:
    void SetUp() override
    {
        std::string whyNot;
        if (!NetworkNamespace::Available(&whyNot)) GTEST_SKIP() << whyNot;
        workstation = std::make_unique<NetworkNamespace>();
        cluster =
            std::make_unique<ThrowawayCluster>("listen_addresses = '127.0.0.1," + workstation->HostAddress() + "'\n");
        AllowWorkstation();
        MakePractice();
    }

    // The workstation logs in over TCP with the role's password.
    void AllowWorkstation()
    {
        std::ofstream(cluster->Address().dataFolder + "/pg_hba.conf", std::ios::app)
            << "host all all " << workstation->WorkstationAddress() << "/32 scram-sha-256\n";
        cluster->RunAsSuperuser("SELECT pg_reload_conf()");
    }

    // The demo's first practice on the server, big enough for a run of a
    // second or more, with a dictionary that reaches it over the cable.
    void MakePractice()
    {
        const std::string prefix = "cut_";
        for (const char* folder : {"aldergrove", "birchwood"})
            cluster->RunAsSuperuser("CREATE DATABASE " + prefix + folder + " OWNER \"user\"");
        database = prefix + "aldergrove";
        const ProcessOutcome demo =
            cli.Run({"demo", Q(root.path()), "--transactions", "100000", "--host",
                     QString::fromStdString(cluster->SocketFolder()), "--port", QString::number(cluster->Port()),
                     "--database-prefix", QString::fromStdString(prefix)});
        ASSERT_EQ(demo.exitCode, 0) << demo.err;
        socketDictionary = root.file("aldergrove/MWDDF.ADD");
        tcpDictionary = dictionaryDir.file("MWDDF.ADD");
        const ProcessOutcome written = cli.Run(
            {"server-dictionary", Q(tcpDictionary), "--host", QString::fromStdString(workstation->HostAddress()),
             "--port", QString::number(cluster->Port()), "--database", QString::fromStdString(database)});
        ASSERT_EQ(written.exitCode, 0) << written.err;
    }

    long long RunsSessions(Monitor& monitor)
    {
        return monitor.Number("SELECT count(*) FROM pg_stat_activity WHERE client_addr = '" +
                              workstation->WorkstationAddress() + "'");
    }

    std::vector<long long> TableRows(Monitor& monitor)
    {
        std::vector<long long> rows;
        for (const char* table : kStepTables)
            rows.push_back(monitor.Number(std::string("SELECT count(*) FROM ") + table));
        return rows;
    }

    // Starts the run on the workstation and waits until its session meets
    // the stage's condition; false if the run never got there.
    bool StartRunAndWaitFor(QProcess& run, Monitor& monitor, const CutStage& stage)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TOLVANE_DICTIONARY_PASSWORD", ThrowawayCluster::UserPassword);
        environment.insert("XDG_CONFIG_HOME", Q(settings.path()));
        run.setProcessEnvironment(environment);
        const QStringList command =
            workstation->Command({TOLVANE_CLI, "fix", "--dictionary", Q(tcpDictionary), "--all", "--json"});
        run.start(command.first(), command.mid(1));
        if (!run.waitForStarted()) return false;
        const std::string atStage = "SELECT count(*) FROM pg_stat_activity WHERE client_addr = '" +
                                    workstation->WorkstationAddress() + "' AND " + stage.condition;
        while (run.state() == QProcess::Running) {
            if (monitor.Number(atStage) > 0) return true;
            run.waitForFinished(2);
        }
        return false;
    }

    std::unique_ptr<NetworkNamespace> workstation;
    std::unique_ptr<ThrowawayCluster> cluster;
    TempDir root;
    TempDir dictionaryDir;
    TempDir settings;
    std::string database;
    std::string socketDictionary;
    std::string tcpDictionary;
    Cli cli;
};

TEST_P(VanishedWorkstationTest, TheServerLetsGoOfTheRunAndAnotherRunRepairsThePractice)
{
    Monitor monitor(*cluster, database);
    const std::vector<long long> before = TableRows(monitor);

    QProcess run;
    ASSERT_TRUE(StartRunAndWaitFor(run, monitor, GetParam()))
        << "the run ended before the stage: " << run.readAllStandardError().toStdString();
    workstation->Cut();
    const Clock::time_point cut = Clock::now();

    // The server's side: the session, and with it the repair lock and the
    // step's rows, go within the bound.
    double dropSeconds = -1;
    while (dropSeconds < 0 && Clock::now() - cut < std::chrono::seconds(ServerDropSeconds + 15)) {
        if (RunsSessions(monitor) == 0) dropSeconds = std::chrono::duration<double>(Clock::now() - cut).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_GE(dropSeconds, 0) << "the server still holds the vanished workstation's session";
    EXPECT_LE(dropSeconds, ServerDropSeconds);
    EXPECT_EQ(monitor.Number("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'"), 0);

    // The workstation's side: it notices too, and says so.
    ASSERT_TRUE(run.waitForFinished((ServerDropSeconds + 15) * 1000));
    EXPECT_EQ(run.exitCode(), 1);
    const QByteArray document = run.readAllStandardOutput();
    const QJsonObject report = QJsonDocument::fromJson(document).object();
    // One sentence: what happened (libpq's words said once) and what is left.
    const QString error = report.value("error").toString();
    EXPECT_TRUE(error.contains(": The connection to the server was lost (")) << error.toStdString();
    EXPECT_TRUE(error.endsWith("): the server rolls back the step under way and lets go of this run within 45 s, when "
                               "a new run may start."))
        << error.toStdString();
    EXPECT_FALSE(error.contains("SSL SYSCALL error")) << error.toStdString();

    // Each step of the cut run is there whole, or not at all.
    const std::vector<long long> after = TableRows(monitor);
    const std::vector<long long> kept = KeptPerStep(report);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(after[i] - before[i], kept[i]) << kStepTables[i];

    // Another run, from elsewhere, repairs the rest, and the numbering stays
    // past every number written.
    const ProcessOutcome again = cli.Run({"fix", "--dictionary", Q(socketDictionary), "--all"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(cli.Run({"check", "--dictionary", Q(socketDictionary), "--all"}).exitCode, 0);
    for (const auto& [table, column] : {std::pair{"mwcas", "Case Number"}, std::pair{"mwcla", "Claim Number"}}) {
        EXPECT_EQ(monitor.Number(std::string("SELECT count(*) FROM ") + table + " WHERE \"" + column +
                                 "\" > (SELECT coalesce(last_value, 0) FROM pg_sequences WHERE format('%I.%I', "
                                 "schemaname, sequencename)::regclass = pg_get_serial_sequence('" +
                                 table + "', '" + column + "')::regclass)"),
                  0)
            << table;
    }
    std::cout << "[ measured ] the server let go of the run " << dropSeconds << " s after the cut\n";
}

INSTANTIATE_TEST_SUITE_P(TheCableIsPulled, VanishedWorkstationTest, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<CutStage>& info) { return info.param.name; });

}  // namespace
