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
// The cluster is stopped and its folder removed when the object goes, and
// also when the test program dies without ending it: a watchdog process
// waits for the program's end of a pipe to close.
#pragma once

#include <memory>
#include <string>

class ThrowawayCluster {
public:
    ThrowawayCluster();
    ~ThrowawayCluster();
    ThrowawayCluster(const ThrowawayCluster&) = delete;
    ThrowawayCluster& operator=(const ThrowawayCluster&) = delete;

    // Where to reach the server: the socket's folder (a host name to libpq) and the port.
    const std::string& SocketFolder() const { return FSocketFolder; }
    int Port() const { return FPort; }

    static constexpr const char* UserName = "user";
    static constexpr const char* UserPassword = "correct horse 7";

    // A new empty database owned by "user"; returns its name.
    std::string CreateDatabase();
    // Runs statements as the cluster's superuser in `database`.
    void RunAsSuperuser(const std::string& sql, const std::string& database = "postgres");

    // The server's log so far, for failing tests.
    std::string Log() const;

private:
    struct Folder;
    std::unique_ptr<Folder> FFolder;
    std::string FSocketFolder;
    std::string FDataFolder;
    int FPort = 0;
    int FWatchdogPipe = -1;  // the program's end; the watchdog stops the cluster when it closes
    int FWatchdog = 0;       // its process id
    int FDatabases = 0;
};

// A port on 127.0.0.1 that nothing listens on at the moment of asking.
int FreeLocalPort();
