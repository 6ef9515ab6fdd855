/*
 * Keeps generated practices in a work folder and hands out a disposable copy for a run.
 * Constructing a BenchPractices creates the folder and clears out what no longer fits; Demo then
 * generates a practice on first request, and Bare derives an emptied one from it. Both go through
 * MakeOnce, so a finished practice is reused by later calls and later invocations. FreshCopy
 * overwrites one shared working file, so just one copy exists at a time.
 */
#include "bench/BenchPractices.h"

#include "db/DbEngine.h"
#include "db/DbTransaction.h"
#include "db/TDbConnection.h"
#include "db/TDbQuery.h"
#include "demo/DemoRoot.h"
#include "demo/PracticeSchema.h"
#include "practice/DictionaryFileName.h"
#include "repair/PlaceholderTables.h"

#include <cstdio>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Writes the file's data out to the disk.
void FlushToDisk(const fs::path& file)
{
#ifndef _WIN32
    const int fd = ::open(file.c_str(), O_RDWR);
    // The descriptor is closed on the failing path as well, but only if the open succeeded.
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot flush " + file.string() + " to disk");
    }
    ::close(fd);
#else
    (void)file;
#endif
}

}  // namespace

std::string SchemaFingerprint()
{
    // Sixteen hexadecimal digits and the terminating zero. Shorter hashes are padded with zeros,
    // so the text has one fixed length.
    char text[17];
    const std::string made = std::string(PracticeSchemaScript()) + std::to_string(LocalTableFormat);
    std::snprintf(text, sizeof text, "%016zx", std::hash<std::string>{}(made));
    return text;
}

// The temporary path keeps the extension, so the engine reads a dictionary as a dictionary.
void MakeOnce(const fs::path& target, const std::function<void(const fs::path&)>& make)
{
    // Existence alone counts as complete, which holds because the target's name appears only
    // through the rename below.
    if (fs::exists(target)) return;
    const fs::path partial = target.parent_path() / ("partial-" + target.filename().string());
    // Clears what an earlier interrupted attempt left, so that `make` starts with nothing at its
    // path. If `make` throws, its partial result stays until the next attempt or the next
    // RemoveOutdated.
    fs::remove_all(partial);
    make(partial);
    // Both paths share a parent folder, so this is a rename in place and not a copy.
    fs::rename(partial, target);
}

BenchPractices::BenchPractices(fs::path workDir, std::uint64_t seed) : FWorkDir(std::move(workDir)), FSeed(seed)
{
    // The folder must exist before RemoveOutdated lists it.
    fs::create_directories(FWorkDir);
    RemoveOutdated();
}

// Whatever this class keeps that another schema made, or that an interrupted run left.
void BenchPractices::RemoveOutdated() const
{
    const std::string current = "-schema" + SchemaFingerprint();
    for (const fs::directory_entry& entry : fs::directory_iterator(FWorkDir)) {
        // The stem drops the ".ADD" of an emptied practice, so files and folders alike end in the
        // fingerprint.
        const std::string name = entry.path().stem().string();
        // Entries with other names, such as the "run" folder, are left alone. Practices of other
        // sizes or seeds stay too, as long as their fingerprint is current.
        const bool kept = name.rfind("demo-", 0) == 0 || name.rfind("bare-", 0) == 0;
        const bool outdated = kept && !name.ends_with(current);
        if (outdated || name.rfind("partial-", 0) == 0) fs::remove_all(entry.path());
    }
}

fs::path BenchPractices::Kept(const std::string& kind, int transactions) const
{
    // For example "demo-1000000-seed1-schema" and the 16 digits. RemoveOutdated relies on the
    // prefix and on the fingerprint coming last.
    return FWorkDir / (kind + "-" + std::to_string(transactions) + "-seed" + std::to_string(FSeed) + "-schema" +
                       SchemaFingerprint());
}

fs::path BenchPractices::Demo(int transactions)
{
    const fs::path folder = Kept("demo", transactions);
    MakeOnce(folder, [&](const fs::path& partial) {
        std::cout << "Generating the demo practice of " << transactions << " transactions (kept in " << folder.string()
                  << ")..." << std::endl;
        CreateDemoRoot(partial, transactions, FSeed);
    });
    return folder / "Aldergrove" / std::string(kDictionaryFileName);
}

fs::path BenchPractices::Bare(int transactions)
{
    // Makes the full practice first if it is not there yet; the copy below needs it as its source.
    const fs::path demo = Demo(transactions);
    fs::path file = Kept("bare", transactions).replace_extension(".ADD");
    MakeOnce(file, [&](const fs::path& partial) {
        std::cout << "Emptying the parent tables of a copy of it..." << std::endl;
        fs::copy_file(demo, partial);
        TDbConnection connection("bare");
        connection.SetConnectPath(partial.string());
        DbTransaction transaction(connection);
        // With every table the passes insert into emptied, every parent is missing.
        for (const PlaceholderTable& placeholders : kPlaceholderTables)
            TDbQuery("empty", connection, {std::string("Delete From ") + placeholders.table}).ExecSQL();
        // All tables are emptied in one transaction, and the connection is closed before MakeOnce
        // renames the file.
        transaction.Commit();
        connection.Disconnect();
    });
    return file;
}

// Overwrites the previous working copy at the same path, so a path returned earlier now leads to
// the new data. The kept practice is only read.
fs::path BenchPractices::FreshCopy(const fs::path& practice)
{
    fs::path copy = FWorkDir / "run" / std::string(kDictionaryFileName);
    fs::create_directories(copy.parent_path());
    fs::copy_file(practice, copy, fs::copy_options::overwrite_existing);
    FlushToDisk(copy);
    return copy;
}

void BenchPractices::RemoveCopy() { fs::remove_all(FWorkDir / "run"); }
