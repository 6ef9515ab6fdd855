// What a demo has made so far, taken away again when it fails part-way (any
// error: a full disk, a server that goes away, a database that is missing):
// the practice tables it created on a server, and the files and folders it
// made. Nothing that was there before the demo is touched.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class TDbConnection;

class DemoRollback {
public:
    DemoRollback() = default;
    DemoRollback(const DemoRollback&) = delete;
    DemoRollback& operator=(const DemoRollback&) = delete;
    // Takes everything away unless Keep was called. Errors on the way are
    // passed over: the error that ended the demo is the one to report.
    ~DemoRollback();

    // `folder`, made by the demo, goes with everything in it.
    void RemoveFolder(const std::filesystem::path& folder);
    // `folder` was there, empty: it stays, what the demo put in it goes.
    void EmptyFolder(const std::filesystem::path& folder);
    // The practice tables were created in the database the server
    // dictionary at `dictionaryPath` names, reached with `logIn`.
    void DropTables(const std::string& dictionaryPath, const std::function<void(TDbConnection&)>& logIn);

    // The demo is complete: nothing is taken away.
    void Keep() { FKept = true; }

private:
    struct ServerTables {
        std::string dictionaryPath;
        std::function<void(TDbConnection&)> logIn;
    };

    void DropServerTables(const ServerTables& tables) const;
    void RemoveFiles() const;

    std::vector<ServerTables> FServerTables;
    std::filesystem::path FFolder;
    bool FFolderWasThere = false;
    bool FKept = false;
};
