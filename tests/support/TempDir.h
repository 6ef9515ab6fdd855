// A fresh directory under the system's temporary folder, removed with everything in it.
#pragma once

#include "db/FilePaths.h"

#include <filesystem>
#include <random>
#include <string>

// Draws random names until one is new, so test programs running side by side each get a folder of
// their own.
class TempDir {
public:
    TempDir()
    {
        // create_directory returns false for a name already taken, which draws again; a real error
        // throws and ends the loop.
        std::random_device random;
        auto base = std::filesystem::temp_directory_path();
        do {
            FPath = base / ("tolvane-test-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(FPath));
    }
    ~TempDir() { RemoveTree(FPath); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return FPath; }
    std::string file(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};
