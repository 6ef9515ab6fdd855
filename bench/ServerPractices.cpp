/*
 * Keeps dumps of demo practices in a work folder and turns them into databases on a cluster of its
 * own. A request for a practice yields a dump path, and that path is the key under which its
 * template database is remembered for this invocation. Fresh copies and practice roots are cloned
 * from the template, and callers reach them through server dictionaries written to the work
 * folder. The copy has one fixed database name, so only one exists at a time.
 */
#include "bench/ServerPractices.h"

#include "bench/BenchPractices.h"
#include "db/postgres/ServerDictionary.h"
#include "demo/DemoRoot.h"
#include "practice/DictionaryFileName.h"
#include "practice/PracticeLogin.h"
#include "repair/PlaceholderTables.h"

#include <unistd.h>

#include <iostream>

namespace fs = std::filesystem;

namespace {

// The cluster's settings beyond ThrowawayCluster's own (no fsync, no
// synchronous commit): no background vacuum or analyse during the runs.
const char* const kClusterSettings = "autovacuum = off\n";

const char* const kCopyDatabase = "bench_run";
const char* const kDumpPrefix = "server-";
// Changes when the practices are made differently on the server, so that dumps are made afresh.
const char* const kServerFormat = "-server1";

// The start of the names of the databases the demo generator fills.
const char* const kGeneratedPrefix = "generated_";

}  // namespace

ServerPractices::ServerPractices(fs::path workDir, std::uint64_t seed)
    : FWorkDir(std::move(workDir)), FSeed(seed), FCluster(kClusterSettings)
{
    // The folder has to exist before RemoveOutdated iterates over it, since iterating over a
    // missing folder throws.
    fs::create_directories(FWorkDir);
    RemoveOutdated();
}

// The body runs while FCluster is still alive, so the copy can be dropped. An exception must not
// leave a destructor, hence the catch.
ServerPractices::~ServerPractices()
{
    try {
        RemoveCopy();
    } catch (const std::exception&) {
        // The cluster goes with this object anyway.
    }
}

// Dumps made from another schema, and what an interrupted run left.
void ServerPractices::RemoveOutdated() const
{
    const std::string current = "-schema" + SchemaFingerprint() + kServerFormat;
    for (const fs::directory_entry& entry : fs::directory_iterator(FWorkDir)) {
        const std::string name = entry.path().stem().string();
        // The stem is the name without ".dump". Folders such as server-run and server-root share
        // the prefix but lack the ending, so leftovers of an earlier invocation are removed by the
        // same test; names without the prefix are left alone.
        const bool outdated = name.rfind(kDumpPrefix, 0) == 0 && !name.ends_with(current);
        if (outdated || name.rfind(std::string("partial-") + kDumpPrefix, 0) == 0) fs::remove_all(entry.path());
    }
}

fs::path ServerPractices::Kept(const std::string& kind, int transactions) const
{
    // The name has to end exactly as `current` in RemoveOutdated does, or the next invocation
    // deletes the dump. With 1000 transactions and seed 7 it starts server-demo-1000-seed7-schema.
    return FWorkDir / (kDumpPrefix + kind + "-" + std::to_string(transactions) + "-seed" + std::to_string(FSeed) +
                       "-schema" + SchemaFingerprint() + kServerFormat + ".dump");
}

std::string ServerPractices::NewDatabase(const std::string& clauses)
{
    // The counter only goes up, so a name is not reused within the cluster. `clauses` is appended
    // directly and needs its own leading space.
    std::string name = "practice_" + std::to_string(++FDatabases);
    FCluster.RunAsSuperuser("CREATE DATABASE " + name + " OWNER \"" + ThrowawayCluster::UserName + "\"" + clauses);
    return name;
}

// As a server's autovacuum leaves a practice: statistics for the planner, and
// the visibility map that lets a search read an index alone.
void ServerPractices::MakeTemplate(const std::string& database) { FCluster.RunAsSuperuser("VACUUM ANALYZE", database); }

void ServerPractices::Dump(const std::string& database, const fs::path& file)
{
    // pg_dump writes to the partial path MakeOnce supplies, not to `file` itself, because the mere
    // existence of `file` makes Demo and Bare take it as finished.
    MakeOnce(file, [&](const fs::path& partial) {
        FCluster.RunClientProgram("pg_dump",
                                  {"--format=custom", "--compress=1", "--file=" + partial.string(), database});
    });
}

fs::path ServerPractices::Demo(int transactions)
{
    fs::path file = Kept("demo", transactions);
    // A kept dump is returned without touching the cluster; Template restores it when a copy is
    // first wanted.
    if (fs::exists(file)) return file;
    std::cout << "Generating the demo practice of " << transactions << " transactions on the server (kept in "
              << file.string() << ")..." << std::endl;
    const std::string prefix = kGeneratedPrefix + std::to_string(transactions) + "_";
    // The generator finds its databases by prefix and folder name, for example
    // generated_1000_aldergrove, so they are created here under those names and not through
    // NewDatabase.
    for (const char* folder : {"aldergrove", "birchwood"}) {
        FCluster.RunAsSuperuser("CREATE DATABASE " + prefix + folder + " OWNER \"" + ThrowawayCluster::UserName + "\"");
    }
    DemoServer server;
    server.server.host = FCluster.SocketFolder();
    server.server.port = std::to_string(FCluster.Port());
    server.server.sslmode = "disable";
    server.databasePrefix = prefix;
    server.logIn = SetUpPracticeLogin;
    // The "partial-server-" start lets RemoveOutdated clear this folder after an interrupted run.
    // It serves only the generation; the data stays in the databases.
    const fs::path root = FWorkDir / ("partial-" + std::string(kDumpPrefix) + "root");
    fs::remove_all(root);
    CreateDemoRoot(root, transactions, FSeed, server);
    fs::remove_all(root);

    const std::string database = prefix + "aldergrove";  // the practice of the requested size
    MakeTemplate(database);
    Dump(database, file);
    // The generated database itself becomes the template, which saves restoring the dump just
    // written.
    FTemplates[file] = database;
    return file;
}

fs::path ServerPractices::Bare(int transactions)
{
    // The demo is asked for first even if the bare dump exists, so a missing demo dump is
    // generated here too.
    const fs::path demo = Demo(transactions);
    fs::path file = Kept("bare", transactions);
    if (fs::exists(file)) return file;
    std::cout << "Emptying the parent tables of a copy of it..." << std::endl;
    const std::string& source = Template(demo);
    const std::string database = NewDatabase(" TEMPLATE " + source + " STRATEGY FILE_COPY");
    // With every table the passes insert into emptied, every parent is missing.
    std::string tables;
    for (const PlaceholderTable& placeholders : kPlaceholderTables)
        tables += std::string(tables.empty() ? "" : ", ") + placeholders.table;
    FCluster.RunAsSuperuser("TRUNCATE " + tables, database);
    // The clone brought along the statistics of the full tables; they are renewed for the emptied
    // ones.
    MakeTemplate(database);
    Dump(database, file);
    FTemplates[file] = database;
    return file;
}

const std::string& ServerPractices::Template(const fs::path& practice)
{
    // The lookup is by the path as given, so callers pass on what Demo or Bare returned.
    if (auto found = FTemplates.find(practice); found != FTemplates.end()) return found->second;
    std::cout << "Restoring " << practice.filename().string() << " on the server..." << std::endl;
    const std::string database = NewDatabase();
    FCluster.RunClientProgram("pg_restore", {"--jobs=2", "--exit-on-error", "--dbname=" + database, practice.string()});
    MakeTemplate(database);
    // Recorded only after restore and vacuum succeeded, so a failed attempt isn't taken for a
    // template. The returned reference stays valid as further entries are added, since map
    // elements don't move.
    return FTemplates[practice] = database;
}

fs::path ServerPractices::FreshCopy(const fs::path& practice)
{
    const std::string& source = Template(practice);
    // The name is fixed, so the previous copy has to go first. PostgreSQL refuses to drop a
    // database with open sessions, so a run must have closed its connections by now.
    DropCopy();
    FCluster.RunAsSuperuser(std::string("CREATE DATABASE ") + kCopyDatabase + " OWNER \"" + ThrowawayCluster::UserName +
                            "\" TEMPLATE " + source + " STRATEGY FILE_COPY");
    // The copy's files go to the disk now rather than during the run.
    ::sync();

    return CopyDictionary("server-run", FCluster.SocketFolder(), FCluster.Port());
}

fs::path ServerPractices::CopyDictionary(const std::string& folder, const std::string& host, int port)
{
    // Each address has a folder of its own, so the direct dictionary and the delayed one can exist
    // side by side, both naming the same database.
    fs::path dictionary = FWorkDir / folder / std::string(kDictionaryFileName);
    fs::create_directories(dictionary.parent_path());
    fs::remove(dictionary);  // a server dictionary is never written over
    ServerDictionary server;
    server.host = host;
    server.port = std::to_string(port);
    server.database = kCopyDatabase;
    server.sslmode = "disable";
    WriteServerDictionary(dictionary.string(), server);
    return dictionary;
}

std::string ServerPractices::SocketPath() const
{
    return FCluster.SocketFolder() + "/.s.PGSQL." + std::to_string(FCluster.Port());
}

// Creates no database: FreshCopy has to have made the one this dictionary names.
fs::path ServerPractices::DictionaryThrough(int port)
{
    return CopyDictionary("server-run-delayed", "127.0.0.1", port);
}

void ServerPractices::DropCopy() { FCluster.RunAsSuperuser(std::string("DROP DATABASE IF EXISTS ") + kCopyDatabase); }

// Does no harm when there is no copy: the drop says IF EXISTS, and remove_all accepts a missing
// folder.
void ServerPractices::RemoveCopy()
{
    DropCopy();
    fs::remove_all(FWorkDir / "server-run");
    fs::remove_all(FWorkDir / "server-run-delayed");
}

fs::path ServerPractices::PracticeRoot(const fs::path& practice, int count)
{
    // The database names start again at root_practice_1, so those of an earlier root have to be
    // dropped first.
    RemovePracticeRoot();
    const std::string& source = Template(practice);
    const fs::path root = FWorkDir / "server-root";
    std::vector<DemoPracticeSummary> practices;
    for (int at = 1; at <= count; ++at) {
        const std::string name = "root_practice_" + std::to_string(at);
        FCluster.RunAsSuperuser("CREATE DATABASE " + name + " OWNER \"" + ThrowawayCluster::UserName + "\" TEMPLATE " +
                                source + " STRATEGY FILE_COPY");
        // Noted as soon as the database exists, so that RemovePracticeRoot also finds it if a
        // later step throws.
        FRootDatabases.push_back(name);
        const fs::path folder = root / ("Practice" + std::to_string(at));
        fs::create_directories(folder);
        ServerDictionary server;
        server.host = FCluster.SocketFolder();
        server.port = std::to_string(FCluster.Port());
        server.database = name;
        server.sslmode = "disable";
        WriteServerDictionary((folder / kDictionaryFileName).string(), server);
        practices.push_back(
            {"Practice " + std::to_string(at), folder.string(), (folder / kDictionaryFileName).string(), 0});
    }
    WritePracticeList(root, practices);
    ::sync();
    return root;
}

void ServerPractices::RemovePracticeRoot()
{
    for (const std::string& name : FRootDatabases) FCluster.RunAsSuperuser("DROP DATABASE IF EXISTS " + name);
    FRootDatabases.clear();
    fs::remove_all(FWorkDir / "server-root");
}
