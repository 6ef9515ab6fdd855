/*
 * Times the command line program on a list of one practice and then on a list of `count`, while a
 * background thread samples how many clients the server has. The watch is opened before the first
 * run and spans both, so its peak covers the two together. The printed ratio sets the long run
 * against `count` times the short one.
 */
#include "bench/ManyPractices.h"

#include "db/postgres/PgHandle.h"
#include "support/cluster/ThrowawayCluster.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {

// Counts the server's client connections every few milliseconds while it lives.
class ConnectionWatch {
public:
    // The thread starts last, once the connection is known to work; from then on that thread alone
    // uses FConn, as a libpq connection must not be shared by threads at the same time.
    explicit ConnectionWatch(const ThrowawayCluster& cluster)
    {
        const std::string port = std::to_string(cluster.Port());
        const char* keys[] = {"host", "port", "dbname", "user", nullptr};
        const char* values[] = {cluster.SocketFolder().c_str(), port.c_str(), "postgres", "postgres", nullptr};
        FConn.reset(PQconnectdbParams(keys, values, 0));
        if (PQstatus(FConn.get()) != CONNECTION_OK)
            throw std::runtime_error("cannot watch the server's connections: " + LinkMessage(FConn.get()));
        FThread = std::thread([this] {
            while (!FStop) {
                // The 1 taken off is this watch's own connection, which is a client backend too.
                PgResultPtr count(PQexec(FConn.get(), "SELECT count(*) - 1 FROM pg_stat_activity "
                                                      "WHERE backend_type = 'client backend'"));
                if (PQresultStatus(count.get()) == PGRES_TUPLES_OK)
                    FPeak = std::max(FPeak.load(), std::atoi(PQgetvalue(count.get(), 0, 0)));
                // The peak is sampled: connections that open and close between two queries go
                // unseen.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~ConnectionWatch()
    {
        // The flag must be set before the join, or the loop would not end; the join must come
        // before the members go, since the thread uses them.
        FStop = true;
        FThread.join();
    }
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    int Peak() const { return FPeak; }

private:
    PgConnPtr FConn;
    std::atomic<bool> FStop{false};
    std::atomic<int> FPeak{0};
    std::thread FThread;
};

// Runs tolvane-cli fix --every-practice --all on the root; returns its seconds.
double FixEveryPractice(const std::filesystem::path& root)
{
    // Found relative to the benchmark's own executable, so both must keep their places in the
    // build tree.
    const QString program = QCoreApplication::applicationDirPath() + "/../app/cli/tolvane-cli";
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The server trusts its own socket: any password opens the practices.
    environment.insert("TOLVANE_DICTIONARY_PASSWORD", "bench");
    cli.setProcessEnvironment(environment);
    const auto begin = std::chrono::steady_clock::now();
    cli.start(program,
              {"fix", "--root", QString::fromStdString(root.string()), "--every-practice", "--all", "--quiet"});
    // -1 waits without a time limit, as a run over many practices can outlast QProcess's default
    // of 30 seconds.
    if (!cli.waitForStarted(-1) || !cli.waitForFinished(-1))
        throw std::runtime_error("cannot run " + program.toStdString());
    // The time includes starting the program and its exit, in both measurements alike.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        throw std::runtime_error("tolvane-cli fix --every-practice failed: " +
                                 cli.readAllStandardError().toStdString());
    return took.count();
}

}  // namespace

ManyPracticesFigures MeasureManyPractices(ServerPractices& practices, const std::filesystem::path& practice, int count)
{
    ManyPracticesFigures figures;
    figures.practices = count;
    ConnectionWatch watch(practices.Cluster());
    figures.oneSeconds = FixEveryPractice(practices.PracticeRoot(practice, 1));
    figures.allSeconds = FixEveryPractice(practices.PracticeRoot(practice, count));
    practices.RemovePracticeRoot();
    figures.peakConnections = watch.Peak();
    return figures;
}

void PrintManyPractices(std::ostream& out, const ManyPracticesFigures& figures, const std::string& label)
{
    char line[300];
    // With 20 practices, 2 s for one and 30 s for all, this is 40 s and the ratio prints as 0.75x;
    // below 1 the joint run beats one after another.
    const double oneTimesAll = figures.oneSeconds * figures.practices;
    std::snprintf(line, sizeof line,
                  "\ntolvane-cli fix --every-practice over %d practices of %s on one server: %.2f s, against %d "
                  "times one practice %.2f s (%.2f s): %.2fx; the server's peak client connections: %d\n",
                  figures.practices, label.c_str(), figures.allSeconds, figures.practices, figures.oneSeconds,
                  oneTimesAll, figures.allSeconds / oneTimesAll, figures.peakConnections);
    out << line;
}
