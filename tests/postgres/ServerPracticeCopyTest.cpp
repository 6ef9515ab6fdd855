// fix --backup on a practice on the server, through the real tolvane-cli:
// refused before the run's first step with the server's own backup tools
// named, and the practice left as it was.
#include "tests/cli/CliRunner.h"
#include "tests/support/PracticeFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerPracticeCopy, IsRefusedNamingTheServersOwnToolsAndTheRunDoesNotBegin)
{
    PracticeFixture practice(PracticeEngine::Server);
    practice.Insert("MWTRN", {{"Chart Number", std::string("AAA001")}, {"Case Number", 7}});
    practice.Connection().Disconnect();
    const QString dictionary = QString::fromStdString(practice.DictionaryPath());
    TempDir copies;
    Cli cli;

    const ProcessOutcome fix = cli.Run({"fix", "--dictionary", dictionary, "--all", "--backup", Q(copies.path())});
    EXPECT_EQ(fix.exitCode, 1) << fix.out;
    for (const char* words : {"pg_dump", "pg_basebackup", "The repair did not begin; nothing was changed."})
        EXPECT_NE(fix.err.find(words), std::string::npos) << words << " in " << fix.err;
    EXPECT_EQ(fix.out.find("corrected."), std::string::npos) << fix.out;
    EXPECT_TRUE(std::filesystem::is_empty(copies.path()));

    const ProcessOutcome check = cli.Run({"check", "--dictionary", dictionary, "--cases"});
    EXPECT_EQ(check.exitCode, 3) << "the orphan is still there: " << check.out << check.err;
}

}  // namespace
