/*
 * Runs SQL on a running PostgreSQL cluster through libpq, reads its log, and turns its address
 * into text and back so that programs can share it through a file. The SQL goes through one free
 * function that connects, runs the text and disconnects, so no session state lasts from one call
 * to the next. Failures to connect, to run SQL or to parse an address are thrown as
 * std::runtime_error. A file that cannot be read gives empty text instead, which the address
 * parser then refuses.
 */
#include "support/cluster/ThrowawayCluster.h"

#include <libpq-fe.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

// As the superuser: over the unix socket, which trusts every local role, on
// Linux; over TCP with the superuser's password where there are no unix
// sockets (a Windows program using a cluster started on Linux).
void RunAsSuperuser(const ClusterAddress& address, const std::string& sql, const std::string& database)
{
    const std::string port = std::to_string(address.port);
#ifdef _WIN32
    const char* keys[] = {"host", "port", "dbname", "user", "password", "sslmode", "options", nullptr};
    const char* values[] = {"127.0.0.1",
                            port.c_str(),
                            database.c_str(),
                            "postgres",
                            address.superuserPassword.c_str(),
                            "require",
                            "-c client_min_messages=warning",
                            nullptr};
#else
    // The two arrays run in parallel up to the nullptr: an entry added to one needs its partner at
    // the same place in the other.
    const char* keys[] = {"host", "port", "dbname", "user", "options", nullptr};
    const char* values[] = {address.socketFolder.c_str(),     port.c_str(), database.c_str(), "postgres",
                            "-c client_min_messages=warning", nullptr};
#endif
    // PQconnectdbParams can return an object even when connecting fails, and PQfinish has to free
    // that too.
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdbParams(keys, values, 0), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn.get()));
    // With several statements in sql, PQexec stops at the first that fails and returns only the
    // last result.
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn.get(), sql.c_str()), &PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error(sql + ": " + PQerrorMessage(conn.get()));
    }
}

}  // namespace

std::string ClusterFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ClusterAddressText(const ClusterAddress& address)
{
    return std::to_string(address.port) + " " + address.socketFolder + "\n" + address.superuserPassword + "\n";
}

ClusterAddress ClusterAddressFromText(const std::string& text)
{
    // "5433 /tmp/c1" and a second line "pw" give port 5433, folder /tmp/c1 and password pw; the
    // folder is the rest of its line, so it may contain blanks. Text without a leading number
    // leaves the port 0 and is refused, while a missing password line gives an empty password.
    std::istringstream in(text);
    ClusterAddress address;
    in >> address.port >> std::ws;
    std::getline(in, address.socketFolder);
    std::getline(in, address.superuserPassword);
    if (address.port <= 0 || address.socketFolder.empty()) throw std::runtime_error("Not a cluster address: " + text);
    // The text does not carry the data folder, so it has to be the folder "data" inside the
    // socket's folder.
    address.dataFolder = address.socketFolder + "/data";
    return address;
}

ClusterAddress ReadClusterAddress(const std::string& file) { return ClusterAddressFromText(ClusterFileText(file)); }

ThrowawayCluster::ThrowawayCluster(ClusterAddress running) : FAddress(std::move(running)) {}

const std::string& ThrowawayCluster::ClientHost() const
{
#ifdef _WIN32
    static const std::string loopback = "127.0.0.1";
    return loopback;
#else
    return FAddress.socketFolder;
#endif
}

std::string ThrowawayCluster::CreateDatabase()
{
    // The counter is raised before use, so with the tag t1 the names run practice_t1_1,
    // practice_t1_2. The role is quoted because user is a reserved word in PostgreSQL.
    std::string name = "practice_" + ProgramTag() + "_" + std::to_string(++FDatabases);
    RunAsSuperuser("CREATE DATABASE " + name + " OWNER \"" + UserName + "\" STRATEGY FILE_COPY");
    return name;
}

// The leading :: picks the free function; without it the name would find this two-argument method,
// and the call would not compile.
void ThrowawayCluster::RunAsSuperuser(const std::string& sql, const std::string& database)
{
    ::RunAsSuperuser(FAddress, sql, database);
}

std::string ThrowawayCluster::Log() const { return ClusterFileText(FAddress.socketFolder + "/server.log"); }
