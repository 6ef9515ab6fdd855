// The benchmark's practices on a PostgreSQL server: the same demo practices
// as BenchPractices makes (the same rows, made by the same generator on the
// server), on a cluster of this invocation's own (ThrowawayCluster: a
// temporary folder, a unix socket, stopped with the benchmark however it
// ends; autovacuum off, so that no background work of the server lands in a
// timed run).
//
// The cluster is thrown away with each invocation; what is kept between
// invocations is a dump of each practice (pg_dump's custom format, in the
// work folder next to the local practices, named by size, seed and schema
// fingerprint like them). Generating a practice on the server takes much
// longer than restoring its dump, and the dump needs no server or folder
// permissions of its own to survive. On first use in an invocation a dump
// is restored into a database of the cluster, vacuumed and analysed (as a
// server's autovacuum would leave it); that database is the template of
// every fresh copy: CREATE DATABASE ... TEMPLATE ... STRATEGY FILE_COPY
// copies its files, about a second for a million transactions.
#pragma once

#include "bench/PracticeSource.h"
#include "support/cluster/ThrowawayCluster.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class ServerPractices : public PracticeSource {
public:
    ServerPractices(std::filesystem::path workDir, std::uint64_t seed);
    ~ServerPractices() override;
    ServerPractices(const ServerPractices&) = delete;
    ServerPractices& operator=(const ServerPractices&) = delete;

    // The dump of the first demo practice of that size.
    std::filesystem::path Demo(int transactions) override;
    // The dump of the same practice with every table the passes insert into emptied.
    std::filesystem::path Bare(int transactions) override;

    // Makes a fresh database from the practice's dump (through its template
    // database) and returns the path of a server dictionary naming it.
    std::filesystem::path FreshCopy(const std::filesystem::path& practice) override;
    // Drops that database and removes its dictionary.
    void RemoveCopy() override;

    // A root data directory whose practice list names `count` fresh copies of
    // the practice, each a database of its own on the server.
    std::filesystem::path PracticeRoot(const std::filesystem::path& practice, int count);
    // Drops those databases and removes the root.
    void RemovePracticeRoot();

    const ThrowawayCluster& Cluster() const { return FCluster; }
    // The server's unix socket (…/.s.PGSQL.port).
    std::string SocketPath() const;
    // A server dictionary naming the fresh copy on 127.0.0.1 at `port`, a
    // proxy's that leads to the server (DelayedLink.h).
    std::filesystem::path DictionaryThrough(int port);

private:
    std::filesystem::path Kept(const std::string& kind, int transactions) const;
    void RemoveOutdated() const;
    // The template database of a practice, restored from its dump on first use.
    const std::string& Template(const std::filesystem::path& practice);
    // A new database owned by the practices' role, made with `clauses` (e.g. " TEMPLATE t").
    std::string NewDatabase(const std::string& clauses = {});
    void MakeTemplate(const std::string& database);
    void Dump(const std::string& database, const std::filesystem::path& file);
    void DropCopy();
    // Writes a dictionary naming the fresh copy at that address (in place of one written before).
    std::filesystem::path CopyDictionary(const std::string& folder, const std::string& host, int port);

    std::filesystem::path FWorkDir;
    std::uint64_t FSeed;
    ThrowawayCluster FCluster;
    std::map<std::filesystem::path, std::string> FTemplates;  // database by dump
    int FDatabases = 0;
    std::vector<std::string> FRootDatabases;  // of the practice root
};
