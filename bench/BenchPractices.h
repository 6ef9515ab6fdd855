// The practices the benchmark runs on. Demo practices take a while to
// generate (about 15 s for a million transactions), so each is made once and
// kept in the work folder under a name that holds its size, its seed and a
// fingerprint of the reference schema: a schema change makes new ones, and
// the ones made from another schema are removed.
// Every timed run gets a fresh copy, flushed to disk first so that writing
// the copy out does not land inside the run's first commit.
#pragma once

#include "bench/PracticeSource.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class BenchPractices : public PracticeSource {
public:
    BenchPractices(std::filesystem::path workDir, std::uint64_t seed);

    // The data dictionary of the first demo practice of that size.
    std::filesystem::path Demo(int transactions) override;
    // The same practice with every table the passes insert into emptied.
    std::filesystem::path Bare(int transactions) override;

    // Copies the practice over the working copy and returns the copy's path.
    std::filesystem::path FreshCopy(const std::filesystem::path& practice) override;
    // Removes the working copy.
    void RemoveCopy() override;

private:
    std::filesystem::path Kept(const std::string& kind, int transactions) const;
    void RemoveOutdated() const;

    std::filesystem::path FWorkDir;
    std::uint64_t FSeed;
};

// A fingerprint of the reference schema and of the way the local server
// makes its tables, part of the names of the practices kept.
std::string SchemaFingerprint();

// Makes `target` by calling `make` on a temporary path beside it (named
// "partial-" and its name), renamed into place once complete: an
// interrupted run leaves nothing half made. Does nothing when it exists.
void MakeOnce(const std::filesystem::path& target, const std::function<void(const std::filesystem::path&)>& make);
