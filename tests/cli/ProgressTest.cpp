// The progress of `tolvane-cli fix`: the line itself, driven by a clock of
// the test's own, and the real program with its standard error on a
// pseudo-terminal, on a file, and told to be quiet.
#include "app/cli/ProgressLine.h"
#include "tests/support/PracticeFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>

#if defined(__unix__)
#include "tests/cli/ProgramOnTerminal.h"
#include "tests/support/LogSocket.h"

#include <sys/wait.h>
#endif

namespace {

using namespace std::chrono_literals;
using Time = std::chrono::steady_clock::time_point;

TEST(ProgressLine, DrawsNewsAtOnceRowsAtMostFourTimesASecondAndClearsItself)
{
    std::ostringstream terminal;
    std::ostringstream out;
    Time now{};
    {
        ProgressLine line(terminal, out, [&] { return now; });
        struct Step {
            std::chrono::milliseconds at;
            PassProgress progress;
            std::string drawn;  // what reaches the terminal, empty when nothing does
        };
        const Step steps[] = {
            {0ms, {RepairStep::Claims, true}, "\rclaims: searching"},
            {10ms, {RepairStep::Claims, false, 1, 1200}, "\rclaims: 1 of 1200 rows"},
            {20ms, {RepairStep::Claims, false, 2, 1200}, ""},
            {259ms, {RepairStep::Claims, false, 3, 1200}, ""},
            {260ms, {RepairStep::Claims, false, 4, 1200}, "\rclaims: 4 of 1200 rows"},
            {270ms, {RepairStep::Insurance, true}, "\rinsurance carriers: searching"},
            {280ms, {RepairStep::Insurance, false, 1, 1}, "\rinsurance carriers: 1 of 1 row"},
            {290ms, {RepairStep::Providers, true}, "\rproviders: searching" + std::string(10, ' ')},
        };
        for (const Step& step : steps) {
            now = Time{} + step.at;
            terminal.str("");
            line.Show(step.progress);
            EXPECT_EQ(terminal.str(), step.drawn) << step.at.count() << " ms";
        }
        terminal.str("");
        line.Clear();
        EXPECT_EQ(terminal.str(), "\r" + std::string(20, ' ') + "\r");
        terminal.str("");
        line.Clear();
        EXPECT_EQ(terminal.str(), "");
        line.Show({RepairStep::Cases, true});
        terminal.str("");
    }
    EXPECT_EQ(terminal.str(), "\r" + std::string(16, ' ') + "\r") << "cleared when it goes";
    EXPECT_EQ(out.str(), "");
}

TEST(ProgressLine, ShowsAServerWaitInPlaceOfTheProgressAndThenThePassAgain)
{
    std::ostringstream terminal;
    std::ostringstream out;
    ProgressLine line(terminal, out, [] { return Time{}; });
    const std::string wait5 = "Waiting for the server: no answer for 5 s";
    const std::string progress = "claims: 4 of 1200 rows";
    struct Step {
        std::function<void()> act;
        std::string drawn;
    };
    const Step steps[] = {
        {[&] {
             line.Show({RepairStep::Claims, false, 4, 1200});
         },
         "\r" + progress},
        {[&] { line.ShowServerWait(5); }, "\r" + wait5},
        {[&] { line.ShowServerWait(6); }, "\rWaiting for the server: no answer for 6 s"},
        {[&] { line.ShowServerWait(0); }, "\r" + progress + std::string(wait5.size() - progress.size(), ' ')},
        // Once cleared for a count line, the pass's progress is gone: the wait leaves nothing.
        {[&] { line.Clear(); }, "\r" + std::string(progress.size(), ' ') + "\r"},
        {[&] { line.ShowServerWait(5); }, "\r" + wait5},
        {[&] { line.ShowServerWait(0); }, "\r" + std::string(wait5.size(), ' ') + "\r"},
    };
    for (const Step& step : steps) {
        terminal.str("");
        step.act();
        EXPECT_EQ(terminal.str(), step.drawn);
    }
}

// Another command's line (move-to-server's) keeps the same pace: news at
// once, the rows in between at most four times a second, each text made
// only when it is drawn.
TEST(ProgressLine, DrawsAnotherCommandsNewsAtOnceAndItsRowsAtTheSamePace)
{
    std::ostringstream terminal;
    std::ostringstream out;
    Time now{};
    ProgressLine line(terminal, out, [&] { return now; });
    int made = 0;
    // What reaches the terminal when `text` is shown `at` ms after the start.
    const auto drawn = [&](int at, bool news, const std::string& text) {
        now = Time{} + std::chrono::milliseconds(at);
        terminal.str("");
        line.Show(news, [&] {
            ++made;
            return text;
        });
        return terminal.str();
    };
    EXPECT_EQ(drawn(0, true, "copying MWPAT: 0 of 9 rows"), "\rcopying MWPAT: 0 of 9 rows");
    EXPECT_EQ(drawn(10, false, "copying MWPAT: 5 of 9 rows"), "");
    EXPECT_EQ(drawn(249, false, "copying MWPAT: 8 of 9 rows"), "");
    EXPECT_EQ(drawn(250, false, "copying MWPAT: 9 of 9 rows"), "\rcopying MWPAT: 9 of 9 rows");
    EXPECT_EQ(drawn(260, true, "indexing MWPAT"), "\rindexing MWPAT" + std::string(12, ' '));
    EXPECT_EQ(made, 3) << "a text is made only when it is drawn";
}

#if defined(__unix__)

// What a terminal shows once it has received `bytes`: a carriage return
// goes back to the start of the line, a line feed to the next line, every
// other character is written over what was there. Trailing blanks aside.
std::vector<std::string> Screen(const std::string& bytes)
{
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (char c : bytes) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (line.size() <= column) line.resize(column + 1, ' ');
            line[column++] = c;
        }
    }
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

struct TerminalOutcome {
    int exitCode = -1;
    std::string terminal;  // all the pseudo-terminal received
    std::string out;       // standard output, when it went to a file
    std::string err;       // standard error, when it went to a file
};

// Runs tolvane-cli at a terminal to its end, its standard output and
// standard error on the terminal or in files as asked.
TerminalOutcome RunOnTerminal(const std::vector<std::string>& arguments, Sink out, Sink err)
{
    TempDir settings;
    const LogSocket log;  // the run's system log entry, discarded with it
    ProgramOnTerminal program(arguments,
                              EnvironmentWith({"XDG_CONFIG_HOME=" + settings.path().string(),
                                               "TOLVANE_DICTIONARY_PASSWORD=", "TOLVANE_LOG_SOCKET=" + log.Path()}),
                              out, err);
    const int status = program.WaitForEnd();
    if (!WIFEXITED(status)) throw std::runtime_error("tolvane-cli did not end by itself");
    return {WEXITSTATUS(status), program.Shown(), program.Out(), program.Err()};
}

// Two transactions name missing cases, so the cases search finds two rows.
// Their procedure code and provider hold no value, which names no parent.
class FixOnATerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int caseNumber : {7, 8})
            practice.Insert("MWTRN", {{"Chart Number", std::string("AAAA0001")}, {"Case Number", caseNumber}});
        practice.Connection().Disconnect();
    }
    std::vector<std::string> Fix(std::vector<std::string> more) const
    {
        std::vector<std::string> words = {"fix", "--dictionary", practice.DictionaryPath(), "--all"};
        words.insert(words.end(), more.begin(), more.end());
        return words;
    }
    const std::vector<std::string> countLines = {
        "2 orphaned cases and charts corrected.", "0 orphaned Procedures corrected.",
        "0 orphaned claims corrected.",           "0 orphaned Insurance codes corrected.",
        "0 orphaned Provider codes corrected.",   "Process Completed."};
    PracticeFixture practice;
};

TEST_F(FixOnATerminal, ShowsEachStepAndItsRowsThenLeavesOnlyTheCountLines)
{
    const TerminalOutcome run = RunOnTerminal(Fix({"--dry-run"}), Sink::File, Sink::Terminal);
    ASSERT_EQ(run.exitCode, 0) << run.terminal;
    for (const char* shown : {"\rcases: searching", "\rcases: 1 of 2 rows", "\rcharts: 1 of 1 row",
                              "\rprocedure codes: searching", "\rinsurance carriers: searching"})
        EXPECT_NE(run.terminal.find(shown), std::string::npos) << shown << " in " << run.terminal;
    EXPECT_EQ(run.terminal.find('\n'), std::string::npos) << "the line is only ever written over";
    EXPECT_TRUE(Screen(run.terminal).empty()) << "and cleared in the end";
    EXPECT_EQ(Screen(run.out), countLines);

    // Standard output on the same terminal: every line is written on a line
    // the progress has left empty, and the screen shows what a file gets.
    const TerminalOutcome plain = RunOnTerminal(Fix({"--dry-run", "--list"}), Sink::File, Sink::File);
    const TerminalOutcome shared = RunOnTerminal(Fix({"--dry-run", "--list"}), Sink::Terminal, Sink::Terminal);
    ASSERT_EQ(shared.exitCode, 0) << shared.terminal;
    EXPECT_NE(shared.terminal.find("\rcases: 1 of 2 rows"), std::string::npos) << shared.terminal;
    EXPECT_EQ(Screen(shared.terminal), Screen(plain.out));
    std::size_t from = 0;
    for (const std::string& line : Screen(plain.out)) {
        const std::size_t at = shared.terminal.find(line, from);
        ASSERT_NE(at, std::string::npos) << line;
        const std::size_t lineStart =
            shared.terminal.rfind('\n', at) == std::string::npos ? 0 : shared.terminal.rfind('\n', at) + 1;
        EXPECT_TRUE(Screen(shared.terminal.substr(lineStart, at - lineStart)).empty())
            << "progress left under " << line;
        from = at + line.size();
    }
}

TEST_F(FixOnATerminal, NoProgressWhenQuietOrWhenStandardErrorIsAFile)
{
    const TerminalOutcome quiet = RunOnTerminal(Fix({"--dry-run", "--quiet"}), Sink::File, Sink::Terminal);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.terminal, "");
    EXPECT_EQ(Screen(quiet.out), countLines);

    const TerminalOutcome toFile = RunOnTerminal(Fix({}), Sink::Terminal, Sink::File);
    EXPECT_EQ(toFile.exitCode, 0);
    EXPECT_EQ(toFile.err, "");
    EXPECT_EQ(Screen(toFile.terminal), countLines);
}

#endif

}  // namespace
