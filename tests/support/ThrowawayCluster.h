// A PostgreSQL cluster of the test program's own: made with initdb in a
// temporary folder, listening on a unix socket in that folder and on
// 127.0.0.1 at a port free when it starts (never a fixed port, never a
// system service), with a certificate so that TLS works. The role "user"
// logs in with a password over TCP (scram-sha-256); over the socket every
// role is trusted.
//
// initdb and pg_ctl refuse to run as root: as root they run as the
// postgres user (runuser), otherwise as the user running the tests.
//
// A cluster of a test program's own is stopped and its folder removed when
// the object goes, and also when the program dies without ending it: a
// watchdog process waits for the program's end of a pipe to close.
//
// A test run may instead share one cluster between its programs (ctest
// starts it before the first test that needs it and stops it after the
// last, see tests/support/TestCluster.cpp): the cluster's address is then in
// a file named by the environment variable TOLVANE_TEST_CLUSTER, and
// TestCluster() uses that cluster rather than starting one.
#pragma once

#include <memory>
#include <string>

// Where a running cluster is: the socket's folder (a host name to libpq),
// the TCP port on 127.0.0.1, and the data folder.
struct ClusterAddress {
    std::string socketFolder;
    std::string dataFolder;
    int port = 0;
};

class ThrowawayCluster {
public:
    // Starts a cluster of this program's own.
    ThrowawayCluster();
    // Uses a cluster started elsewhere, leaving it running.
    explicit ThrowawayCluster(ClusterAddress running);
    ~ThrowawayCluster();
    ThrowawayCluster(const ThrowawayCluster&) = delete;
    ThrowawayCluster& operator=(const ThrowawayCluster&) = delete;

    // Where to reach the server: the socket's folder (a host name to libpq) and the port.
    const std::string& SocketFolder() const { return FAddress.socketFolder; }
    int Port() const { return FAddress.port; }

    static constexpr const char* UserName = "user";
    static constexpr const char* UserPassword = "correct horse 7";

    // A new empty database owned by "user", named apart from those of other
    // programs sharing the cluster; returns its name.
    std::string CreateDatabase();
    // Runs statements as the cluster's superuser in `database`.
    void RunAsSuperuser(const std::string& sql, const std::string& database = "postgres");

    // The server's log so far, for failing tests.
    std::string Log() const;

private:
    struct Folder;
    std::unique_ptr<Folder> FFolder;
    ClusterAddress FAddress;
    int FWatchdogPipe = -1;  // the program's end; the watchdog stops the cluster when it closes
    int FWatchdog = 0;       // its process id
    int FDatabases = 0;
};

// The cluster the test program uses: the test run's shared cluster when
// TOLVANE_TEST_CLUSTER names one, otherwise one of its own, started on first
// use and stopped when the program ends.
ThrowawayCluster& TestCluster();

// Starts a cluster in `folder` (which must exist and be empty) that runs
// until StopCluster, whatever happens to this program; as root, the folder
// is given to the postgres user. The role "user" is made.
ClusterAddress StartCluster(const std::string& folder);
// Stops the cluster at once; its folder is left to the caller.
void StopCluster(const ClusterAddress& address);

// The address as one line of text and back, for the shared cluster's file.
std::string ClusterAddressText(const ClusterAddress& address);
ClusterAddress ClusterAddressFromText(const std::string& text);

// A port on 127.0.0.1 that nothing listens on at the moment of asking.
int FreeLocalPort();
