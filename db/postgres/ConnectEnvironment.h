// libpq reads the PG* environment variables (PGHOST, PGHOSTADDR, PGPORT,
// PGDATABASE, PGUSER, PGPASSWORD, PGSERVICE, PGOPTIONS, PGTZ...) for every
// setting a connection is not given a value for, and an empty value counts
// as none. Some of them have no value that means "none" (PGHOSTADDR sends
// the connection elsewhere, PGSERVICE fills settings from a service file,
// PGPASSWORD stands in for an empty password), so the engine connects with
// them out of the environment: only the server dictionary and the login
// decide which server, database, user and password a connection reaches.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

// While it lives, the process environment has no PG* variable but those
// naming TLS certificate and key files (PGSSLCERT, PGSSLKEY, PGSSLROOTCERT,
// PGSSLCRL, PGSSLCRLDIR); it puts the others back when it goes. The engine's
// connects take turns while one lives, and libpq reads the environment only
// while connecting.
class ConnectEnvironment {
public:
    ConnectEnvironment();
    ~ConnectEnvironment();
    ConnectEnvironment(const ConnectEnvironment&) = delete;
    ConnectEnvironment& operator=(const ConnectEnvironment&) = delete;

private:
    std::lock_guard<std::mutex> FTurn;
    std::vector<std::pair<std::string, std::string>> FHidden;  // name and value
};
