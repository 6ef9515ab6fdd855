// The bash completion script tolvane-cli writes, sourced into a real bash and
// asked as bash asks it when the user presses Tab.
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>

namespace {

// Runs the completion function on `words` (the last one is the word being
// completed) and gives what bash offers, one per line, sorted.
std::string Offered(const std::string& script, const std::vector<std::string>& words)
{
    // The command's own name takes index 0 of COMP_WORDS, so the count of `words` is also the
    // index of the last one: {"fix", "--ev"} gives COMP_CWORD=2. Single quotes keep blanks and
    // empty words whole, so a word must not hold a single quote itself.
    std::string line = "tolvane-cli";
    for (const std::string& word : words) line += " '" + word + "'";
    // With an empty COMPREPLY printf still prints one blank line; sed drops it, so that no offer
    // comes back as "". LC_ALL=C sorts by bytes, whatever the locale of the machine.
    const std::string command = "source '" + script + "'; COMP_WORDS=(" + line +
                                "); COMP_CWORD=" + std::to_string(words.size()) +
                                "; _tolvane_cli; printf '%s\\n' \"${COMPREPLY[@]}\" | sed '/^$/d' | LC_ALL=C sort";
    ProcessRunner bash("bash");
    const ProcessOutcome offered = bash.Run({"-c", QString::fromStdString(command)});
    EXPECT_EQ(offered.exitCode, 0) << offered.err;
    return offered.out;
}

struct CompletionCase {
    std::vector<std::string> words;  // the last one is the word being completed
    std::string offered;             // what bash offers, one per line, sorted
};

class Completion : public testing::Test {
protected:
    // The stream is a temporary, closed at the end of its statement, so the script is complete on
    // disk before a bash sources it. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        const ProcessOutcome script = Cli().Run({"completion", "bash"});
        ASSERT_EQ(script.exitCode, 0) << script.err;
        std::ofstream(FFolder.file("completion.bash")) << script.out;
    }

    void ExpectOffers(const std::vector<CompletionCase>& cases) const
    {
        for (const CompletionCase& c : cases) {
            // Brackets make empty words and blanks visible in a failure, as in " [demo] [--host]
            // []".
            std::string words;
            for (const std::string& word : c.words) words += " [" + word + "]";
            SCOPED_TRACE(words);
            EXPECT_EQ(Offered(FFolder.file("completion.bash"), c.words), c.offered);
        }
    }

    // Holds completion.bash as well as the files the tests complete, so a prefix under test must
    // not match that name.
    TempDir FFolder;
};

TEST_F(Completion, CompletesCommandsOptionsAndTheirValuesInBash)
{
    // A folder and a file share the prefix "s": --root must offer the folder alone,
    // --password-file both.
    std::filesystem::create_directory(FFolder.path() / "sub");
    std::ofstream(FFolder.file("s.txt")) << "";
    const std::string s = FFolder.file("s");
    ExpectOffers({
        {{"ch"}, "check\n"},
        {{"fix", "--ev"}, "--every-practice\n"},
        {{"fix", "--dr"}, "--dry-run\n"},
        {{"check", "--dr"}, ""},  // check is always a dry run
        {{"sql", "--pa"}, "--password-file\n"},
        {{"fix", "--root", s}, FFolder.file("sub") + "\n"},
        {{"sql", "--password-file", s}, FFolder.file("s.txt") + "\n" + FFolder.file("sub") + "\n"},
        {{"demo", "--host", ""}, ""},
        {{"nosuchcommand", "--"}, ""},
    });
}

TEST_F(Completion, OffersANameWithBlanksWhole)
{
    // The double blank and the tab would be lost if the script split names into words and joined
    // them again.
    for (const char* folder : {"Main Street", "Mainline", "Main  two\tblanks"})
        std::filesystem::create_directory(FFolder.path() / folder);
    std::ofstream(FFolder.file("Main password")) << "";
    const std::string main = FFolder.file("Ma");
    // Byte order after "Main": a blank sorts before "l", and after that blank come a second blank,
    // "S", then "p".
    const std::string folders =
        FFolder.file("Main  two\tblanks") + "\n" + FFolder.file("Main Street") + "\n" + FFolder.file("Mainline") + "\n";
    const std::string files = FFolder.file("Main  two\tblanks") + "\n" + FFolder.file("Main Street") + "\n" +
                              FFolder.file("Main password") + "\n" + FFolder.file("Mainline") + "\n";
    ExpectOffers({
        {{"fix", "--root", main}, folders},
        {{"check", "--every-practice", "--root", main}, folders},
        {{"fix", "--dictionary", main}, files},
        {{"check", "--password-file", main}, files},
        {{"demo", main}, files},
    });
}

TEST_F(Completion, OffersTheFixedValuesOfAnOptionAndOfAnArgument)
{
    ExpectOffers({
        {{"demo", "/tmp/d", "--host", "db", "--sslmode", ""},
         "allow\ndisable\nprefer\nrequire\nverify-ca\nverify-full\n"},
        {{"server-dictionary", "--sslmode", "ver"}, "verify-ca\nverify-full\n"},
        {{"completion", ""}, "bash\n"},
        {{"completion", "--"}, "--help\n"},
    });
}

}  // namespace
