// The bash completion script tolvane-cli writes, sourced into a real bash and
// asked as bash asks it when the user presses Tab.
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>

namespace {

TEST(Completion, CompletesCommandsOptionsAndTheirValuesInBash)
{
    TempDir folder;
    const ProcessOutcome script = Cli().Run({"completion", "bash"});
    ASSERT_EQ(script.exitCode, 0) << script.err;
    std::ofstream(folder.file("completion.bash")) << script.out;
    std::filesystem::create_directory(folder.path() / "sub");
    std::ofstream(folder.file("s.txt")) << "";
    const std::string s = folder.file("s");

    const struct {
        std::vector<std::string> words;  // the last one is the word being completed
        std::string offered;             // what bash offers, one per line, sorted
    } cases[] = {
        {{"ch"}, "check\n"},
        {{"fix", "--ev"}, "--every-practice\n"},
        {{"fix", "--dr"}, "--dry-run\n"},
        {{"check", "--dr"}, ""},  // check is always a dry run
        {{"sql", "--pa"}, "--password-file\n"},
        {{"fix", "--root", s}, folder.file("sub") + "\n"},
        {{"sql", "--password-file", s}, folder.file("s.txt") + "\n" + folder.file("sub") + "\n"},
        {{"demo", "--host", ""}, ""},
        {{"nosuchcommand", "--"}, ""},
    };
    for (const auto& c : cases) {
        std::string words = "tolvane-cli";
        for (const std::string& word : c.words) words += " '" + word + "'";
        SCOPED_TRACE(words);
        const std::string command = "source '" + folder.file("completion.bash") + "'; COMP_WORDS=(" + words +
                                    "); COMP_CWORD=" + std::to_string(c.words.size()) +
                                    "; _tolvane_cli; printf '%s\\n' \"${COMPREPLY[@]}\" | sed '/^$/d' | sort";
        ProcessRunner bash("bash");
        const ProcessOutcome offered = bash.Run({"-c", QString::fromStdString(command)});
        EXPECT_EQ(offered.exitCode, 0) << offered.err;
        EXPECT_EQ(offered.out, c.offered);
    }
}

}  // namespace
