// A PostgreSQL cluster of the program's own, for the tests and the
// benchmark: made with initdb in a temporary folder, listening on a unix
// socket in that folder and on 127.0.0.1 at a port free when it starts
// (never a fixed port, never a system service), with a certificate so that
// TLS works. The role "user" logs in with a password over TCP
// (scram-sha-256); over the socket every role is trusted.
//
// initdb and pg_ctl refuse to run as root: as root they run as the
// postgres user (runuser), otherwise as the user running the program. The
// server's programs are those of Debian's postgresql-15 package, or of the
// folder named by the environment variable TOLVANE_PG_BINDIR.
//
// A cluster of the program's own is stopped and its folder removed when the
// object goes, and also when the program dies without ending it: a watchdog
// process waits for the program's end of a pipe to close.
#pragma once

#include <string>
#include <vector>

// Where a running cluster is: the socket's folder (a host name to libpq),
// the TCP port on 127.0.0.1, and the data folder.
struct ClusterAddress {
    std::string socketFolder;
    std::string dataFolder;
    int port = 0;
    std::string superuserPassword;  // for the superuser over TCP
};

class ThrowawayCluster {
public:
    // Starts a cluster of this program's own; `settings` are lines added to
    // its postgresql.conf (e.g. "autovacuum = off\n").
    explicit ThrowawayCluster(const std::string& settings = {});
    // Uses a cluster started elsewhere, leaving it running.
    explicit ThrowawayCluster(ClusterAddress running);
    ~ThrowawayCluster();
    ThrowawayCluster(const ThrowawayCluster&) = delete;
    ThrowawayCluster& operator=(const ThrowawayCluster&) = delete;

    // Where to reach the server: the socket's folder (a host name to libpq) and the port.
    const std::string& SocketFolder() const { return FAddress.socketFolder; }
    // The host a client program names: the socket's folder on Linux (where
    // every role is trusted), 127.0.0.1 on Windows (where the password is
    // checked: connect as UserName with UserPassword).
    const std::string& ClientHost() const;
    int Port() const { return FAddress.port; }
    const ClusterAddress& Address() const { return FAddress; }

    static constexpr const char* UserName = "user";
    static constexpr const char* UserPassword = "correct horse 7";

    // A new empty database owned by "user", named apart from those of other
    // programs sharing the cluster; returns its name.
    std::string CreateDatabase();
    // What tells apart the names of this program's databases from those of
    // other programs sharing the cluster (letters, digits and '_').
    static std::string ProgramTag();
    // Runs statements as the cluster's superuser in `database`.
    void RunAsSuperuser(const std::string& sql, const std::string& database = "postgres");
    // Runs one of the server's client programs (pg_dump, pg_restore...) as
    // the user running this program, connected to the cluster as its
    // superuser: `program` -h SOCKET -p PORT -U postgres `arguments`.
    void RunClientProgram(const std::string& program, const std::vector<std::string>& arguments) const;

    // The server's log so far, for failing tests.
    std::string Log() const;

private:
    ClusterAddress FAddress;
    int FWatchdogPipe = -1;  // the program's end; the watchdog stops the cluster when it closes
    int FWatchdog = 0;       // its process id
    int FDatabases = 0;
};

// A new empty folder for a cluster, under the system's temporary folder.
std::string MakeClusterFolder();

// Starts a cluster in `folder` (which must exist and be empty) that runs
// until StopCluster, whatever happens to this program; as root, the folder
// is given to the postgres user. The role "user" is made. `settings` are
// added to the cluster's postgresql.conf.
ClusterAddress StartCluster(const std::string& folder, const std::string& settings = {});
// Stops the cluster at once; its folder is left to the caller.
void StopCluster(const ClusterAddress& address);

// The address as one line of text and back, for a cluster shared through a file.
std::string ClusterAddressText(const ClusterAddress& address);
ClusterAddress ClusterAddressFromText(const std::string& text);
// Reads the address from a file holding ClusterAddressText.
ClusterAddress ReadClusterAddress(const std::string& file);

// The whole of a file, or the empty text.
std::string ClusterFileText(const std::string& path);

// A port on 127.0.0.1 that nothing listens on at the moment of asking.
int FreeLocalPort();
