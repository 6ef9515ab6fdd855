/*
 * Lays out a temporary practice-management system: a settings folder, a root data directory and
 * practice folders. The constructor redirects per-user settings, so an object must exist before
 * the program under test reads them. The methods that create the root name it in the settings
 * last, once the directory is there. Where settings live in the registry, the redirection has no
 * effect, so the destructor removes the value instead.
 */
#include "tests/ui/PracticeRoot.h"

#include "db/TDbConnection.h"
#include "db/sqlite/LocalServer.h"
#include "demo/PracticeSchema.h"
#include "practice/DictionaryFileName.h"
#include "tests/support/PracticeFixture.h"

#include <QSettings>
#include <QString>

#include <filesystem>
#include <fstream>

PracticeRoot::PracticeRoot()
{
    // Creates one level only, so it relies on the temporary folder, a member, being ready before
    // this body runs.
    std::filesystem::create_directory(FDir.path() / "settings");
    // Applies to the whole process, for settings objects created from now on.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((FDir.path() / "settings").string()));
}

// Only composes the path; the directory exists once one of the creating methods has run.
std::string PracticeRoot::RootPath() const { return FDir.file("root"); }

#ifdef Q_OS_WIN
// On Windows the value lives in the registry of the test's Wine prefix (the
// window tests take turns at it: RESOURCE_LOCK registry).
namespace {
const char* const kRegistryKey = "HKEY_CURRENT_USER\\Software\\PracticeManager";
}

void PracticeRoot::NameRoot(const std::string& path)
{
    QSettings(kRegistryKey, QSettings::NativeFormat).setValue("Root Data Path", QString::fromStdString(path));
    // Lets the destructor remove the value only if this object wrote one, since the registry
    // outlives the process.
    FNamedInRegistry = true;
}

PracticeRoot::~PracticeRoot()
{
    if (FNamedInRegistry) QSettings(kRegistryKey, QSettings::NativeFormat).remove("Root Data Path");
}
#else
void PracticeRoot::NameRoot(const std::string& path)
{
    // Written as an installer would write it; the INI format doubles backslashes.
    std::string escaped;
    // A path a\b is written as a\\b and read back as a\b; other characters go through unchanged.
    for (char c : path) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    // Replaces the whole file, so the last root named wins. The %20 is the INI form of a space in
    // a key, and keys without a group belong under [General].
    std::ofstream(FDir.file("settings/PracticeManager.conf"), std::ios::binary)
        << "[General]\nRoot%20Data%20Path=" << escaped << "\n";
}

PracticeRoot::~PracticeRoot() = default;
#endif

void PracticeRoot::CreateList(const std::vector<std::pair<std::string, std::string>>& practices)
{
    std::vector<PracticeListEntry> entries;
    entries.reserve(practices.size());
    for (const auto& [name, path] : practices) entries.push_back({name, path});
    CreateRootDataDirectory(RootPath(), entries);
    NameRoot(RootPath());
}

void PracticeRoot::CreateListTable(const std::string& createTable)
{
    // The database has to exist before the connection below can create the table in it.
    CreateEmptyRoot();
    TDbConnection root("root");
    root.SetConnectPath(RootPath());
    ExecSql(root, createTable);
}

void PracticeRoot::CreateEmptyRoot()
{
    CreateLocalDatabase(RootPath());
    NameRoot(RootPath());
}

std::string PracticeRoot::CreatePracticeFolder(const std::string& name)
{
    // The folder comes first because the dictionary file is created inside it; callers get the
    // folder, not the file.
    std::string folder = CreateEmptyFolder(name);
    CreatePracticeDictionary((std::filesystem::path(folder) / std::string(kDictionaryFileName)).string());
    return folder;
}

std::string PracticeRoot::CreateEmptyFolder(const std::string& name)
{
    const std::filesystem::path folder = FDir.path() / "practices" / name;
    // Also creates the shared parent on first use and accepts an existing folder, so the same name
    // twice gives the same folder.
    std::filesystem::create_directories(folder);
    return folder.string();
}
