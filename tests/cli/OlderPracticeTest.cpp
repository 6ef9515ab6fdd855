// A practice whose tables were made before character columns ignored
// trailing blanks, holding two charts that differ only in trailing blanks
// under MWPAT's unique key: fix refuses it, and tolvane-cli sql finds the twin
// rows and mends them, after which fix runs and upgrades the file.
#include "tests/cli/CliRunner.h"

#include "tests/support/FileBytes.h"
#include "tests/support/PracticeFixture.h"

#include <gtest/gtest.h>

namespace {

// Takes the collation off every table declaration, as an earlier engine
// wrote them, and adds the twin of chart NELSA000.
void MakeOlderWithTwins(PracticeFixture& practice)
{
    practice.Insert("MWPAT", {{"Chart Number", std::string("NELSA000")}, {"Last Name", std::string("Nelson")}});
    practice.Connection().Disconnect();
    practice.ExecNative("PRAGMA writable_schema = ON;"
                        "UPDATE sqlite_master SET sql = replace(sql, ' COLLATE RTRIM', '') WHERE type = 'table';"
                        "PRAGMA writable_schema = OFF;");
    practice.ExecNative("REINDEX;"
                        "INSERT INTO MWPAT (\"Chart Number\", \"Last Name\") VALUES ('NELSA000 ', 'Twin');");
}

TEST(OlderPractice, TwinKeysAreFoundAndMendedWithSqlAndThenFixUpgradesTheFile)
{
    const char* const mends[] = {
        "Delete From MWPAT Where \"Last Name\" = 'Twin'",
        "Update MWPAT Set \"Chart Number\" = 'NELSA001' Where \"Last Name\" = 'Twin'",
    };
    const Cli cli;
    for (const char* mend : mends) {
        PracticeFixture practice;
        MakeOlderWithTwins(practice);
        const QString dictionary = QString::fromStdString(practice.DictionaryPath());

        const ProcessOutcome refused = cli.Run({"fix", "--dictionary", dictionary, "--all"});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find("MWPAT holds values that differ only in trailing blanks under one unique key"),
                  std::string::npos)
            << refused.err;

        const std::string before = FileBytes(practice.DictionaryPath());
        const ProcessOutcome twins = cli.Run(
            {"sql", dictionary, "Select \"Chart Number\", length(\"Chart Number\") As Length From MWPAT Order By 2"});
        EXPECT_EQ(twins.exitCode, 0) << twins.err;
        EXPECT_EQ(twins.out, "Chart Number\tLength\nNELSA000\t8\nNELSA000\t9\n");
        EXPECT_TRUE(FileBytes(practice.DictionaryPath()) == before) << "reading changed the file";

        const ProcessOutcome mended = cli.Run({"sql", dictionary, mend});
        EXPECT_EQ(mended.exitCode, 0) << mend << ": " << mended.err;

        const ProcessOutcome fix = cli.Run({"fix", "--dictionary", dictionary, "--all"});
        EXPECT_EQ(fix.exitCode, 0) << mend << ": " << fix.err;
        const ProcessOutcome declared =
            cli.Run({"sql", dictionary, "Select sql From sqlite_master Where name = 'MWPAT'"});
        EXPECT_NE(declared.out.find("\"Chart Number\" char(8) COLLATE RTRIM"), std::string::npos) << declared.out;
    }
}

}  // namespace
