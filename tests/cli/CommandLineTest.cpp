// tolvane-cli's command line as users write it: options with "=" or a
// separate value, "--" ending the options, a statement that starts with "--",
// --help and --version on the program and on every command.
#include "tests/cli/CliRunner.h"

#include "demo/PracticeSchema.h"
#include "tests/support/PracticeFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

const std::vector<std::string> kNothingSearched = {
    "0 orphaned cases and charts corrected.", "0 orphaned Procedures corrected.",     "0 orphaned claims corrected.",
    "0 orphaned Insurance codes corrected.",  "0 orphaned Provider codes corrected.", "Process Completed."};
const char* const kCommands[] = {"fix", "placeholders", "sql", "set-password", "demo", "move-to-server"};

// A value of another type than text, which the settings cannot give as a root data path.
const char* const kMalformedSettings = "[General]\nRoot%20Data%20Path=@ByteArray(/srv/practice)\n";

std::string FileText(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A root data directory listing one practice, "Main Street", that has no orphans.
class CommandLineTest : public ::testing::Test {
protected:
    CommandLineTest() { CreateRootDataDirectory(root.path().string(), {{"Main Street", practice.Folder().string()}}); }

    PracticeFixture practice;
    TempDir root;
    Cli cli;
};

// The cases users met when options were read by hand; each row is one way
// of writing a command line, with what the user sees.
TEST_F(CommandLineTest, WhatUsersWriteIsUnderstood)
{
    const QString rootPath = Q(root.path());
    const struct {
        const char* why;
        const char* settings;  // the user's settings file; none when empty
        QStringList arguments;
        int exitCode;
        std::vector<std::string> out;  // the lines of standard output
        std::string errPart;           // a part of standard error (empty: nothing there)
    } cases[] = {
        {"--option=value",
         "",
         {"fix", "--root=" + rootPath, "--practice=Main Street", "--all"},
         0,
         kNothingSearched,
         ""},
        {"--root given: the settings are not read",
         kMalformedSettings,
         {"fix", "--root", rootPath, "--practice", "Main Street", "--all"},
         0,
         kNothingSearched,
         ""},
        {"the settings read without --root",
         kMalformedSettings,
         {"fix", "--practice", "Main Street", "--all"},
         1,
         {},
         "Invalid data type for 'Root Data Path'"},
        {"no step chosen: the lines, and a note that nothing was searched",
         "",
         {"fix", "--root", rootPath, "--practice", "Main Street"},
         0,
         kNothingSearched,
         "tolvane-cli: no step was chosen, so nothing was searched; choose one or more of --cases, --charts, "
         "--procedures, --claims, --insurance, --providers, or --all.\n"},
        {"a statement that starts with --",
         "",
         {"sql", rootPath, "-- how many\nSelect count(*) n From MWDBLIST"},
         0,
         {"n", "1"},
         ""},
        {"-- ends the options", "", {"sql", "--", rootPath, "--\nSelect 2 As \"--two\""}, 0, {"--two", "2"}, ""},
        {"the words after the path are one statement, joined by blanks",
         "",
         {"sql", rootPath, "Select", "3", "As", "three"},
         0,
         {"three", "3"},
         ""},
        {"a word of the statement that starts with --, a comment to the line's end",
         "",
         {"sql", rootPath, "Select", "4 As four", "--json", "--all"},
         0,
         {"four", "4"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
#ifdef _WIN32
        // There the settings are the registry's (RegistryTest), not a file of the test's own.
        if (*c.settings) continue;
#endif
        cli.WriteSettings(c.settings);
        const ProcessOutcome outcome = cli.Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_EQ(Lines(outcome.out), c.out);
        if (c.errPart.empty())
            EXPECT_EQ(outcome.err, "");
        else
            EXPECT_NE(outcome.err.find(c.errPart), std::string::npos) << outcome.err;
    }
}

TEST_F(CommandLineTest, DoubleDashLetsADirectoryStartWithDashes)
{
    const ProcessOutcome demo = cli.RunIn(root.path(), {"demo", "--transactions=50", "--", "--demo"});
    EXPECT_EQ(demo.exitCode, 0) << demo.err;
    EXPECT_TRUE(std::filesystem::exists(root.path() / "--demo" / "MWDBLIST.sqlite"));
}

TEST_F(CommandLineTest, HelpAndVersionAnswerOnStandardOutput)
{
    const ProcessOutcome version = cli.Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("tolvane-cli ") + TOLVANE_VERSION + "\n");

    const ProcessOutcome help = cli.Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    for (const char* command : kCommands) {
        SCOPED_TRACE(command);
        EXPECT_NE(help.out.find(std::string("\n  ") + command + " "), std::string::npos) << "listed:\n" << help.out;
        for (const QStringList& arguments : {QStringList{command, "--help"}, QStringList{command, "-h"}}) {
            const ProcessOutcome commandHelp = cli.Run(arguments);
            EXPECT_EQ(commandHelp.exitCode, 0) << commandHelp.err;
            EXPECT_EQ(commandHelp.out.rfind(std::string("usage: tolvane-cli ") + command, 0), 0u) << commandHelp.out;
        }
    }
    // The same help as the program's, when a word is not understood.
    const ProcessOutcome wrong = cli.Run({"fix", "--bogus"});
    EXPECT_EQ(wrong.err, "tolvane-cli: unknown option --bogus\n" + cli.Run({"fix", "--help"}).out);
}

// The window program answers without a display; the benchmark reads its
// options with the same parser.
TEST(ProgramCommandLines, HelpVersionAndWordsNotUnderstood)
{
    const struct {
        const char* program;
        QStringList arguments;
        int exitCode;
        std::string outStart;  // the start of standard output
        std::string errStart;  // the start of standard error
    } cases[] = {
        {TOLVANE_WINDOW, {"--version"}, 0, std::string("tolvane ") + TOLVANE_VERSION + "\n", ""},
        {TOLVANE_WINDOW, {"--help"}, 0, "usage: tolvane [--root DIR]\n", ""},
#ifdef TOLVANE_BENCH  // the benchmark is built on Linux only
        {TOLVANE_BENCH, {"--version"}, 0, std::string("tolvane-bench ") + TOLVANE_VERSION + "\n", ""},
        {TOLVANE_BENCH, {"-h"}, 0, "usage: tolvane-bench ", ""},
        {TOLVANE_BENCH, {"--repeats=0"}, 2, "", "tolvane-bench: --repeats takes a positive whole number, not '0'\n"},
        {TOLVANE_BENCH, {"--sizes", "20,10"}, 2, "", "tolvane-bench: --sizes: give the sizes in ascending order\n"},
        {TOLVANE_BENCH, {"--size", "10"}, 2, "", "tolvane-bench: unknown option --size\nusage: tolvane-bench "},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments.join(' ').toStdString());
        ProcessRunner program(c.program);
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            program.RemoveEnvironment(variable);
        const ProcessOutcome outcome = program.Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_EQ(outcome.out.substr(0, c.outStart.size()), c.outStart);
        EXPECT_EQ(outcome.err.substr(0, c.errStart.size()), c.errStart);
    }
}

// Every help, option by option: each option stands in its usage line and in
// the manual page, and no line is wider than a terminal's 80 columns.
TEST_F(CommandLineTest, EachHelpNamesEveryOptionInItsUsageAndTheManualPage)
{
    const std::string manualPage = FileText(std::filesystem::path(TOLVANE_SOURCE_DIR) / "docs/man/tolvane-cli.1.in");
    std::vector<QStringList> helps = {{"--help"}};
    for (const char* command : kCommands) helps.push_back({command, "--help"});
    for (const QStringList& arguments : helps) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const std::string help = cli.Run(arguments).out;
        const std::string usage = help.substr(0, help.find("\n\n"));
        const std::string options = help.substr(help.find("\nOptions:\n"));
        for (const std::string& line : Lines(help)) EXPECT_LE(line.size(), 80u) << line;
        for (const std::string& line : Lines(options)) {
            if (line.rfind("  --", 0) != 0) continue;
            const std::string option = line.substr(2, line.find(' ', 2) - 2);
            EXPECT_NE(usage.find(option), std::string::npos) << option << " in the usage line";
            std::string inManualPage;
            for (char c : option) inManualPage += c == '-' ? std::string("\\-") : std::string(1, c);
            EXPECT_NE(manualPage.find(inManualPage), std::string::npos) << option << " in tolvane-cli(1)";
        }
    }
}

// The README shows the part of the help from the list of commands on,
// indented by four spaces; it must stand in the help as the program prints it.
TEST_F(CommandLineTest, TheReadmeShowsTheHelp)
{
    std::string indented;
    for (const std::string& line : Lines(cli.Run({"--help"}).out))
        indented += (line.empty() ? "" : "    ") + line + "\n";
    const std::string readme = FileText(std::filesystem::path(TOLVANE_SOURCE_DIR) / "README.md");
    const std::size_t start = readme.find("\n    Commands:\n");
    ASSERT_NE(start, std::string::npos) << "README.md should show the help's list of commands";
    std::string shown;
    for (std::size_t line = start + 1; line < readme.size() && readme.compare(line, 4, "    ") == 0;) {
        const std::size_t end = readme.find('\n', line) + 1;
        shown += readme.substr(line, end - line);
        line = end;
        if (readme.compare(line, 1, "\n") == 0 && readme.compare(line + 1, 4, "    ") == 0) {
            shown += "\n";
            ++line;
        }
    }
    EXPECT_NE(indented.find(shown), std::string::npos) << "README.md shows:\n"
                                                       << shown << "\nthe help is:\n"
                                                       << indented;
    EXPECT_NE(shown.find("Exit codes:"), std::string::npos) << shown;
}

}  // namespace
