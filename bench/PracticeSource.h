// Where the benchmark's practices come from on one engine: the demo practice
// of a size, the same practice with every parent emptied, and a fresh
// working copy of either for each timed run. The local practices
// (BenchPractices.h) and the server's (ServerPractices.h) are its two kinds.
#pragma once

#include <filesystem>

class PracticeSource {
public:
    virtual ~PracticeSource() = default;

    // The first demo practice of that size.
    virtual std::filesystem::path Demo(int transactions) = 0;
    // The same practice with every table the passes insert into emptied, so
    // that every transaction and every case is an orphan several times over.
    virtual std::filesystem::path Bare(int transactions) = 0;

    // Makes a fresh working copy of the practice and returns the path its
    // runs open.
    virtual std::filesystem::path FreshCopy(const std::filesystem::path& practice) = 0;
    // Removes the working copy.
    virtual void RemoveCopy() = 0;
};
