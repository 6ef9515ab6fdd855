/*
 * Gathers undo steps while a demo is being built and runs them in the destructor unless Keep was
 * called. Server tables go first and files last, because dropping the tables connects through a
 * dictionary file that lies among those files. An error from one server does not stop the tables
 * of the next from being dropped.
 */
#include "demo/DemoRollback.h"

#include "db/FilePaths.h"
#include "db/TDbConnection.h"
#include "demo/PracticeSchema.h"

DemoRollback::~DemoRollback()
{
    if (FKept) return;
    for (const ServerTables& tables : FServerTables) {
        try {
            DropServerTables(tables);
        } catch (...) {
            // The server may be the reason the demo failed; the files go all the same.
        }
    }
    RemoveFiles();
}

void DemoRollback::RemoveFolder(const std::filesystem::path& folder)
{
    FFolder = folder;
    FFolderWasThere = false;
}

void DemoRollback::EmptyFolder(const std::filesystem::path& folder)
{
    FFolder = folder;
    FFolderWasThere = true;
}

void DemoRollback::DropTables(const std::string& dictionaryPath, const std::function<void(TDbConnection&)>& logIn)
{
    FServerTables.push_back({dictionaryPath, logIn});
}

void DemoRollback::DropServerTables(const ServerTables& tables) const
{
    TDbConnection practice("DemoRollback");
    if (tables.logIn) tables.logIn(practice);
    practice.SetConnectPath(tables.dictionaryPath);
    DropPracticeTables(practice);
}

void DemoRollback::RemoveFiles() const
{
    if (FFolder.empty()) return;
    if (!FFolderWasThere) {
        RemoveTree(FFolder);
        return;
    }
    std::error_code ignored;
    std::vector<std::filesystem::path> made;
    // The paths are gathered before the first removal, since it is unspecified whether a running
    // directory iteration notices deleted entries. An error ends the loop with what was found so
    // far.
    for (auto entry = std::filesystem::directory_iterator(FFolder, ignored);
         entry != std::filesystem::directory_iterator(); entry.increment(ignored))
        made.push_back(entry->path());
    for (const std::filesystem::path& path : made) RemoveTree(path);
}
