// tolvane-cli demo as a user runs it: a size it cannot make is refused at
// once, and a demo that fails part-way takes away what it made, so that the
// next demo into the same folder is not refused.
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

// Every path under `folder`, the folder itself left out.
std::set<std::filesystem::path> PathsUnder(const std::filesystem::path& folder)
{
    std::set<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) paths.insert(entry.path());
    return paths;
}

// tolvane-cli run with a limit on the size of every file it writes: a write
// beyond it fails, as on a full disk.
ProcessOutcome RunWithFileSizeLimit(const QStringList& arguments)
{
    const ProcessRunner shell("/bin/sh");
    return shell.Run(QStringList{"-c", "ulimit -f 512 && trap '' XFSZ && exec \"$0\" \"$@\"", TOLVANE_CLI} + arguments);
}

TEST(DemoCommandTest, ASizeBeyondTheLimitIsRefusedBeforeAnythingIsMade)
{
    TempDir parent;
    const std::filesystem::path folder = parent.path() / "demo";
    for (const char* size : {"0", "140000001", "15000000000"}) {
        const ProcessOutcome refused = Cli().Run({"demo", Q(folder), "--transactions", size});
        EXPECT_EQ(refused.exitCode, 2) << size;
        EXPECT_NE(refused.err.find("from 1 to 140000000"), std::string::npos) << refused.err;
        EXPECT_FALSE(std::filesystem::exists(folder)) << size;
    }
    const ProcessOutcome help = Cli().Run({"demo", "--help"});
    EXPECT_NE(help.out.find("at most 140000000"), std::string::npos) << help.out;
}

TEST(DemoCommandTest, ADemoThatFailsPartWayLeavesTheDiskAsItWas)
{
#ifdef _WIN32
    GTEST_SKIP() << "Fails the demo with a file size limit (ulimit), which Windows does not have.";
#endif
    struct Case {
        const char* name;
        std::filesystem::path folder;  // under the test's folder
        bool folderWasThere;
    };
    const Case cases[] = {
        {"a new folder in a new folder", "new/demo", false},
        {"an empty folder", "empty", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir parent;
        std::ofstream(parent.path() / "notes.txt") << "was here before";
        const std::filesystem::path folder = parent.path() / c.folder;
        if (c.folderWasThere) std::filesystem::create_directory(folder);
        const std::set<std::filesystem::path> before = PathsUnder(parent.path());

        const ProcessOutcome failed = RunWithFileSizeLimit({"demo", Q(folder), "--transactions", "20000"});
        EXPECT_EQ(failed.exitCode, 1) << failed.out;
        EXPECT_NE(failed.err, "");
        EXPECT_EQ(PathsUnder(parent.path()), before);

        const ProcessOutcome again = Cli().Run({"demo", Q(folder), "--transactions", "100"});
        EXPECT_EQ(again.exitCode, 0) << again.err;
    }
}

}  // namespace
