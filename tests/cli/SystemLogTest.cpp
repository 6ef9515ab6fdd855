// The system log's entry of a repair, read back from a log socket of the
// test's own (tests/support/LogSocket.h).
#include "tests/cli/CliRunner.h"
#include "tests/support/LogSocket.h"
#include "tests/support/TornPages.h"

#include "practice/SystemLog.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>

namespace {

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

    for (const QStringList& unchanged :
         {QStringList{"fix", "--all", "--dry-run"}, QStringList{"check", "--all"}, QStringList{"fix"}}) {
        cli.Run(unchanged + practice);
        EXPECT_EQ(log.Next(), std::nullopt) << unchanged.join(' ').toStdString() << " changes nothing";
    }

    ASSERT_EQ(cli.Run(QStringList{"fix", "--cases", "--claims"} + practice).exitCode, 0);
    const std::optional<std::string> repaired = log.Next();
    ASSERT_TRUE(repaired.has_value());
    // Facility user, severity notice; the identifier journalctl -t finds.
    EXPECT_EQ(repaired->rfind("<13>", 0), 0u) << *repaired;
    EXPECT_NE(repaired->find(" tolvane["), std::string::npos) << *repaired;
    for (const std::string& part : {std::string("repair of practice 'Aldergrove Family Practice' at "),
                                    std::string("ALDERGROVE"), " by " + OperatingSystemUser() + ":"})
        EXPECT_NE(repaired->find(part), std::string::npos) << part << " in " << *repaired;
    EXPECT_TRUE(
        std::regex_search(*repaired, std::regex(": cases [1-9][0-9]* committed, claims [1-9][0-9]* committed$")))
        << *repaired;
    EXPECT_EQ(repaired->find(password), std::string::npos);
    EXPECT_EQ(log.Next(), std::nullopt) << "one entry per run";

    const ProcessOutcome failed = cli.Run({"fix", "--all", "--dictionary", Q(root.path() / "gone" / "MWDDF.ADD")});
    ASSERT_EQ(failed.exitCode, 1);
    const std::optional<std::string> failure = log.Next();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->rfind("<11>", 0), 0u) << "severity error: " << *failure;
    EXPECT_NE(failure->find("no step ran; failed: "), std::string::npos) << *failure;
}

TEST(SystemLog, AFixThatRefusesADamagedPracticeLeavesAnErrorEntryNamingTheDamage)
{
    TempDir root;
    Cli cli;
    ASSERT_EQ(cli.Run({"demo", Q(root.path()), "--transactions", "300"}).exitCode, 0);
    TearTree(Utf8FromPath(root.path() / "Aldergrove" / "MWDDF.ADD"), "MWPAT");
    const LogSocket log;
    cli.SetEnvironment("TOLVANE_LOG_SOCKET", QString::fromStdString(log.Path()));

    ASSERT_EQ(cli.Run({"fix", "--all", "--root", Q(root.path()), "--practice", "Aldergrove Family Practice"}).exitCode,
              1);
    const std::optional<std::string> entry = log.Next();
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->rfind("<11>", 0), 0u) << "severity error: " << *entry;
    EXPECT_NE(entry->find("no step ran; failed: The practice file "), std::string::npos) << *entry;
    EXPECT_NE(entry->find("is damaged, in the table MWPAT"), std::string::npos) << *entry;
}

}  // namespace
