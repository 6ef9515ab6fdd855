// The system log's entry of a repair, read back from a log socket of the
// test's own (tests/support/LogSocket.h).
#include "tests/cli/CliRunner.h"
#include "tests/support/LogSocket.h"
#include "tests/support/TornPages.h"

#include "demo/PracticeSchema.h"
#include "practice/SystemLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <regex>

namespace {

// The tests run tolvane-cli through Cli and read what it leaves on a log socket that
// TOLVANE_LOG_SOCKET points it to. The variable is set after the demo root is made, so the runs
// that prepare data are not pointed at the socket. LogSocket::Next hands over one entry or
// nullopt, which lets a test show both that an entry came and that no second one followed.
// Together they cover which runs are logged, what an entry says of success, failure and damage,
// how a practice is named, and what a run does when no socket answers.
TEST(SystemLog, ARunThatChangesOrFailsLeavesOneEntry)
{
    TempDir root;
    Cli cli;
    ASSERT_EQ(cli.Run({"demo", Q(root.path()), "--transactions", "300"}).exitCode, 0);
    const LogSocket log;
    cli.SetEnvironment("TOLVANE_LOG_SOCKET", QString::fromStdString(log.Path()));
    // The demo's dictionaries have no users and take any password.
    const std::string password = "env-Pa55word";
    cli.SetEnvironment("TOLVANE_DICTIONARY_PASSWORD", QString::fromStdString(password));
    const QStringList practice = {"--root", Q(root.path()), "--practice", "Aldergrove Family Practice"};

    // A dry run and a check change nothing, and leave no entry even when they fail.
    const QStringList gone = {"--dictionary", Q(root.path() / "gone" / "MWDDF.ADD")};
    // The third run is a real fix, but with no step chosen, so it too has nothing to change. The
    // last two name a dictionary that does not exist; their exit codes are left unchecked because
    // only the missing entry matters here.
    for (const QStringList& unchanged :
         {QStringList{"fix", "--all", "--dry-run"} + practice, QStringList{"check", "--all"} + practice,
          QStringList{"fix"} + practice, QStringList{"fix", "--all", "--dry-run"} + gone,
          QStringList{"check", "--all"} + gone}) {
        cli.Run(unchanged);
        EXPECT_EQ(log.Next(), std::nullopt) << unchanged.join(' ').toStdString() << " changes nothing";
    }

    // Two steps are chosen so that the entry can be checked for naming just these two, in this
    // order.
    const ProcessOutcome fix = cli.Run(QStringList{"fix", "--cases", "--claims"} + practice);
    ASSERT_EQ(fix.exitCode, 0);
    EXPECT_EQ(fix.err, "") << "the entry was written";
    const std::optional<std::string> repaired = log.Next();
    ASSERT_TRUE(repaired.has_value());
    // Facility user, severity notice; the identifier journalctl -t finds.
    EXPECT_EQ(repaired->rfind("<13>", 0), 0u) << *repaired;
    EXPECT_NE(repaired->find(" tolvane["), std::string::npos) << *repaired;
    // The data directory as it is on disk, not as the practice list's rule writes it.
    const std::string named = "repair of practice 'Aldergrove Family Practice' at " +
                              Utf8FromPath(root.path() / "Aldergrove") + "/ by " + OperatingSystemUser() + ":";
    EXPECT_NE(repaired->find(named), std::string::npos) << named << " in " << *repaired;
    // A count must start with 1 to 9, so "cases 0 committed" would not match. The closing $ lets
    // nothing follow the claims, such as a step that was not asked for.
    EXPECT_TRUE(
        std::regex_search(*repaired, std::regex(": cases [1-9][0-9]* committed, claims [1-9][0-9]* committed$")))
        << *repaired;
    // The run had this password in its environment, so it could have ended up in the text of the
    // entry.
    EXPECT_EQ(repaired->find(password), std::string::npos);
    EXPECT_EQ(log.Next(), std::nullopt) << "one entry per run";

    const ProcessOutcome failed = cli.Run(QStringList{"fix", "--all"} + gone);
    ASSERT_EQ(failed.exitCode, 1);
    const std::optional<std::string> failure = log.Next();
    ASSERT_TRUE(failure.has_value());
    // A syslog priority is the facility times 8 plus the severity. With facility user (1), an
    // error (3) gives 8 + 3 = 11, where the notice (5) of the successful run above gave 13. The
    // search from position 0 backwards accepts the number only at the very start.
    EXPECT_EQ(failure->rfind("<11>", 0), 0u) << "severity error: " << *failure;
    EXPECT_NE(failure->find("no step ran; failed: "), std::string::npos) << *failure;
}

// The practice comes from the list here, not from --dictionary, so the entry can give its name
// although its folder cannot be opened.
TEST(SystemLog, APracticeOfTheListNotFoundIsNamedByItsDataPath)
{
    TempDir root;
    Cli cli;
    const std::string gone = Utf8FromPath(root.path() / "gone");
    // The folder is only named in the list and never created, which is what makes the repair fail.
    CreateRootDataDirectory(root.path().string(), {{"Moved Away", gone}});
    const LogSocket log;
    cli.SetEnvironment("TOLVANE_LOG_SOCKET", QString::fromStdString(log.Path()));

    ASSERT_EQ(cli.Run({"fix", "--root", Q(root.path()), "--every-practice", "--all"}).exitCode, 1);
    const std::optional<std::string> failure = log.Next();
    ASSERT_TRUE(failure.has_value());
    // The path stands as the list has it, without the closing slash that the entry of an existing
    // data directory carries.
    EXPECT_NE(failure->find("repair of practice 'Moved Away' at " + gone + " by " + OperatingSystemUser() +
                            ": no step ran; failed: Path not found: " + gone + "."),
              std::string::npos)
        << *failure;
}

// A name from the practice list reaches the log as it reaches the terminal:
// a control character as an escape, never as the byte itself.
TEST(SystemLog, ThePracticeNameIsEscapedAsInEveryMessage)
{
    TempDir root;
    Cli cli;
    ASSERT_EQ(cli.Run({"demo", Q(root.path()), "--transactions", "300"}).exitCode, 0);
    // The name holds two terminal sequences (set the title, clear the screen) and a two-byte UTF-8
    // letter that must survive. A hex escape runs on while hex digits follow: "\x07grove" works
    // because g is none, but a letter from a to f in its place would become part of the number.
    const QString name = QString::fromUtf8("Alder\x1b]0;title\x07grove\x1b[2J Zo\xc3\xab");
    const ProcessOutcome renamed = cli.Run({"sql", Q(root.path()),
                                            "Update MWDBLIST Set \"Dataset Name\" = '" + name +
                                                "' Where \"Dataset Name\" = 'Aldergrove Family Practice'"});
    ASSERT_EQ(renamed.exitCode, 0) << renamed.err;
    const LogSocket log;
    cli.SetEnvironment("TOLVANE_LOG_SOCKET", QString::fromStdString(log.Path()));

    const ProcessOutcome fix = cli.Run({"fix", "--all", "--root", Q(root.path()), "--practice", name});
    ASSERT_EQ(fix.exitCode, 0) << fix.err;
    const std::optional<std::string> entry = log.Next();
    ASSERT_TRUE(entry.has_value());
    // The doubled backslashes stand for the four visible characters \x1b and \x07, while the two
    // bytes of the accented letter are expected unchanged.
    EXPECT_NE(entry->find("repair of practice 'Alder\\x1b]0;title\\x07grove\\x1b[2J Zo\xc3\xab' at "),
              std::string::npos)
        << *entry;
    for (const char control : {'\x1b', '\x07'}) EXPECT_EQ(entry->find(control), std::string::npos) << *entry;
}

// Without a system log (no /dev/log, as in a container or on a machine
// without journald or a syslog daemon) the entry is lost: the run says so on
// standard error, once however many practices it repairs, and does its work.
TEST(SystemLog, WithoutASystemLogTheRunSaysOnceThatItsEntryIsLost)
{
    Cli cli;
    TempDir nowhere;
    std::ofstream(nowhere.path() / "file") << "no socket\n";
    // One path leads to nothing and the other to a plain file, so the connection fails in two
    // different ways.
    const std::string noSocket = nowhere.file("log");
    const std::string notASocket = nowhere.file("file");

    for (const std::string& path : {noSocket, notASocket}) {
        SCOPED_TRACE(path);
        // Each path gets a root of its own, because the fix of the first pass would leave the
        // second nothing to repair.
        TempDir root;
        ASSERT_EQ(cli.Run({"demo", Q(root.path()), "--transactions", "300"}).exitCode, 0);
        const QStringList every = {"--root", Q(root.path()), "--every-practice", "--cases"};
        cli.SetEnvironment("TOLVANE_LOG_SOCKET", QString::fromStdString(path));
        const ProcessOutcome dryRun = cli.Run(QStringList{"fix", "--dry-run"} + every);
        EXPECT_EQ(dryRun.exitCode, 0) << dryRun.err;
        EXPECT_EQ(dryRun.err, "") << "a dry run leaves no entry to lose";

        const ProcessOutcome fix = cli.Run(QStringList{"fix"} + every);
        EXPECT_EQ(fix.exitCode, 0) << fix.err;
        // The reason that follows the path differs between the two cases, so the expected text
        // stops before it and the rest is checked on its own.
        const std::string note = "tolvane-cli: the system log cannot be reached (" + path + ": ";
        EXPECT_EQ(fix.err.find(note), 0u) << fix.err;
        // Searching from position 1 skips the note found at 0, so a hit here would be a second
        // one.
        EXPECT_EQ(fix.err.find(note, 1), std::string::npos) << "once a run: " << fix.err;
        EXPECT_NE(fix.err.find("), so this run leaves no entry there; keep this output as its record.\n"),
                  std::string::npos)
            << fix.err;
        EXPECT_EQ(Lines(fix.err).size(), 1u) << fix.err;
        const std::vector<std::string> lines = Lines(fix.out);
        // The demo root holds two practices, so two completed repairs stand against the single
        // note.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Process Completed."), 2) << fix.out;
    }
}

TEST(SystemLog, AFixThatRefusesADamagedPracticeLeavesAnErrorEntryNamingTheDamage)
{
    TempDir root;
    Cli cli;
    ASSERT_EQ(cli.Run({"demo", Q(root.path()), "--transactions", "300"}).exitCode, 0);
    // The damage is done after the demo has been written and before the fix opens the file.
    TearTree(Utf8FromPath(root.path() / "Aldergrove" / "MWDDF.ADD"), "MWPAT");
    const LogSocket log;
    cli.SetEnvironment("TOLVANE_LOG_SOCKET", QString::fromStdString(log.Path()));

    ASSERT_EQ(cli.Run({"fix", "--all", "--root", Q(root.path()), "--practice", "Aldergrove Family Practice"}).exitCode,
              1);
    const std::optional<std::string> entry = log.Next();
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->rfind("<11>", 0), 0u) << "severity error: " << *entry;
    // "no step ran" shows that the damage was met before the first step, not halfway through the
    // repair.
    EXPECT_NE(entry->find("no step ran; failed: The practice file "), std::string::npos) << *entry;
    EXPECT_NE(entry->find("is damaged, in the table MWPAT"), std::string::npos) << *entry;
}

}  // namespace
