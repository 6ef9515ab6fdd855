// A commit whose answer is lost: tolvane-cli repairs a server practice
// through a proxy of the test's own that breaks the link at the first
// COMMIT, after or before the server got it. The run must tell truthfully
// what became of the step: kept (its count line, then the run ends with
// the lost link), rolled back, or, where the server cannot be reached
// again, that it may have been kept and check will tell.
#include "tests/cli/CliRunner.h"
#include "tests/support/CommitCuttingProxy.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCluster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using Mode = CommitCuttingProxy::Mode;

struct LostCommitCase {
    const char* name;
    Mode mode;
    bool stepKept;
    const char* says;  // what the message says became of the step
};

const LostCommitCase kCases[] = {
    {"TheServerGotIt", Mode::LoseTheAnswer, true,
     "as the step was committed; the server kept the step, and the run ends here."},
    {"TheServerNeverGotIt", Mode::LoseTheCommit, false, "as the step was committed; the server rolled the step back."},
    {"TheServerIsGoneToo", Mode::LoseTheCommitAndServer, false,
     "and the server could not be reached again to tell whether it kept the step: it may have; tolvane-cli check "
     "will tell."},
};

class LostCommitTest : public ::testing::TestWithParam<LostCommitCase> {
protected:
    void SetUp() override
    {
        static std::atomic<int> made{0};
        const std::string prefix = "lost" + ThrowawayCluster::ProgramTag() + std::to_string(made++) + "_";
        for (const char* folder : {"aldergrove", "birchwood"})
            TestCluster().RunAsSuperuser("CREATE DATABASE " + prefix + folder + " OWNER \"user\"");
        const ProcessOutcome demo =
            cli.Run({"demo", Q(root.path()), "--transactions", "2000", "--host",
                     QString::fromStdString(TestCluster().ClientHost()), "--port",
                     QString::number(TestCluster().Port()), "--database-prefix", QString::fromStdString(prefix)});
        ASSERT_EQ(demo.exitCode, 0) << demo.err;
        practice = root.file("aldergrove/MWDDF.ADD");

        proxy = std::make_unique<CommitCuttingProxy>(TestCluster().Port(), GetParam().mode);
        throughProxy = proxyDir.file("MWDDF.ADD");
        const ProcessOutcome written = cli.Run({"server-dictionary", Q(throughProxy), "--host", "127.0.0.1", "--port",
                                                QString::number(proxy->Port()), "--sslmode", "disable", "--database",
                                                QString::fromStdString(prefix + "aldergrove")});
        ASSERT_EQ(written.exitCode, 0) << written.err;
    }

    // Runs the command, again while the server still ends the cut session
    // (its repair lock refuses the run), for up to 10 s.
    ProcessOutcome OnceTheServerHasLetGo(const QStringList& arguments) const
    {
        ProcessOutcome outcome = cli.Run(arguments);
        for (int tries = 0; tries < 100 && outcome.err.starts_with("Another Tolvane run"); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            outcome = cli.Run(arguments);
        }
        return outcome;
    }

    TempDir root;
    TempDir proxyDir;
    std::string practice;
    std::string throughProxy;
    std::unique_ptr<CommitCuttingProxy> proxy;
    Cli cli;
};

TEST_P(LostCommitTest, TheRunSaysWhatBecameOfTheStep)
{
    const ProcessOutcome casesFound = cli.Run({"check", "--dictionary", Q(practice), "--cases"});
    ASSERT_EQ(casesFound.exitCode, 3) << casesFound.out << casesFound.err;
    const std::string casesLine = Lines(casesFound.out).at(0);  // its count first

    Cli overTcp;
    overTcp.SetEnvironment("TOLVANE_DICTIONARY_PASSWORD", ThrowawayCluster::UserPassword);
    const ProcessOutcome run = overTcp.Run({"fix", "--dictionary", Q(throughProxy), "--all"});
    ASSERT_TRUE(proxy->Cut());
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> err = Lines(run.err);
    ASSERT_EQ(err.size(), 1u) << run.err;
    EXPECT_EQ(err[0].rfind("The connection to the server was lost (", 0), 0u) << err[0];
    EXPECT_NE(err[0].find(GetParam().says), std::string::npos) << err[0];

    // Kept: the step's count line, as a whole run writes it, and nothing after.
    const std::string keptLine = casesLine.substr(0, casesLine.find(' ')) + " orphaned cases and charts corrected.";
    EXPECT_EQ(Lines(run.out), GetParam().stepKept ? std::vector<std::string>{keptLine} : std::vector<std::string>{});

    proxy.reset();  // the server side of a COMMIT never passed on closes: the server rolls it back
    const ProcessOutcome after = OnceTheServerHasLetGo({"check", "--dictionary", Q(practice), "--cases"});
    EXPECT_EQ(after.exitCode, GetParam().stepKept ? 0 : 3) << after.out << after.err;
    const ProcessOutcome again = cli.Run({"fix", "--dictionary", Q(practice), "--all"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

INSTANTIATE_TEST_SUITE_P(TheCommitsAnswerIsLost, LostCommitTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LostCommitCase>& info) { return info.param.name; });

}  // namespace
