// The path texts: a practice's data path normalised into its dictionary's
// path, and a connect path resolved against a small tree of folders in a
// temporary working directory (letter case that differs, two entries that
// differ only in case, a symbolic link, a file). What must hold:
//   - a normalised data path ends in one backslash (unless empty), has no
//     lower-case letter a to z, and normalised again stays as it is;
//   - a path resolved as existing exists;
//   - a path resolved as new does not exist, and its folder does;
//   - nothing but the layer's own errors is thrown.
#include "db/DbError.h"
#include "db/PathResolver.h"
#include "practice/DictionaryFileName.h"
#include "practice/RootDataPath.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/support/TempDir.h"
#include "tests/support/WorkingDirectory.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The tree the paths are resolved in, in a folder of its own.
class Sandbox {
public:
    Sandbox()
    {
        const fs::path root = FDirectory.path();
        fs::create_directories(root / "Data" / "PRACTICE1");
        std::ofstream(root / "Data" / "PRACTICE1" / "MWDDF.ADD") << "dictionary";
        fs::create_directories(root / "Twin");
        fs::create_directories(root / "TWIN");
        fs::create_directory_symlink(root / "Data", root / "link");
        std::ofstream(root / "plain") << "file";
    }

    const fs::path& root() const { return FDirectory.path(); }

private:
    TempDir FDirectory;
};

void CheckNormalized(const std::string& dataPath)
{
    const std::string normalized = NormalizeDataPath(dataPath);
    Expect(normalized.empty() == dataPath.empty(), "a data path normalised to nothing, or nothing to a path");
    Expect(normalized.empty() || normalized.back() == '\\', "a normalised data path without its backslash");
    Expect(normalized.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos,
           "a lower-case letter left in a normalised data path");
    Expect(NormalizeDataPath(normalized) == normalized, "normalising twice changes the path");
    Expect(DictionaryPath(dataPath) == normalized + std::string(kDictionaryFileName),
           "the dictionary path is not the normalised data path and the file name");
}

void CheckExisting(const std::string& path)
{
    try {
        const fs::path resolved = ResolveExistingPath(path);
        std::error_code error;
        Expect(fs::exists(resolved, error), "resolved as existing, but missing: " + resolved.string());
    } catch (const DbError&) {
    }
}

void CheckNew(const std::string& path)
{
    try {
        const fs::path resolved = ResolveNewPath(path);
        std::error_code error;
        Expect(!fs::exists(fs::symlink_status(resolved, error)), "resolved as new, but there: " + resolved.string());
        Expect(fs::is_directory(resolved.parent_path(), error), "resolved as new in no folder: " + resolved.string());
    } catch (const DbError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Sandbox sandbox;
    // libFuzzer's own paths, relative to where it started, stay valid between inputs.
    const WorkingDirectory inSandbox(sandbox.root());
    const std::string path(InputText(data, size));
    CheckNormalized(path);
    CheckExisting(path);
    CheckExisting(DictionaryPath(path));
    CheckNew(path);
    return 0;
}
