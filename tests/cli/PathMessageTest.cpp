// A practice named wrongly on the command line: the message says what is
// wrong with the path, in the user's words, and names it.
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(PathMessages, APathThatNamesNoPracticeSaysWhatIsWrongWithIt)
{
    TempDir dir;
    const fs::path root = dir.path();
    fs::create_directory(root / "empty");
    std::ofstream(root / "notes.txt") << "not a folder\n";
#ifndef _WIN32
    fs::create_directory_symlink(root / "loop", root / "loop");  // Windows: takes an administrator
#endif
    const struct {
        fs::path path;
        std::string says;
    } cases[] = {
        {root / "empty", (root / "empty").string() + " holds no practice (it is a folder without the tables MWCAS, "
                                                     "MWPAT, MWPRO, MWCLA, MWINS and MWPHY); --dictionary takes a "
                                                     "practice's data dictionary, its MWDDF.ADD.\n"},
#ifndef _WIN32
        {root / "loop" / "MWDDF.ADD", "Cannot open " + (root / "loop" / "MWDDF.ADD").string() +
                                          ": the symbolic links at " + (root / "loop").string() +
                                          " lead round in a loop.\n"},
#endif
        {root / "notes.txt" / "MWDDF.ADD", "Cannot open " + (root / "notes.txt" / "MWDDF.ADD").string() + ": " +
                                               (root / "notes.txt").string() + " is a file, not a folder.\n"},
        {root / "gone" / "MWDDF.ADD", "Path not found: " + (root / "gone" / "MWDDF.ADD").string() + ".\n"},
    };
    const Cli cli;
    for (const auto& c : cases) {
        const ProcessOutcome fix = cli.Run({"fix", "--dictionary", Q(c.path), "--all"});
        EXPECT_EQ(fix.exitCode, 1) << c.path;
        EXPECT_EQ(fix.out, "") << c.path;
        EXPECT_NE(fix.err.find(c.says), std::string::npos) << fix.err;
    }
    EXPECT_TRUE(fs::is_empty(root / "empty"));
}

}  // namespace
