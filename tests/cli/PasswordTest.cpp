// tolvane-cli set-password against a real secret store: the password it
// stores is the one the dictionary login then presents, and it is never printed.
#include "db/sqlite/LocalServer.h"
#include "demo/PracticeSchema.h"
#include "tests/cli/CliRunner.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

TEST(SetPassword, TheStoredPasswordOpensAProtectedDictionary)
{
    if (!qEnvironmentVariableIsSet("TOLVANE_TEST_SECRET_SERVICE"))
        GTEST_SKIP() << "runs under tests/practice/with-secret-service";
    TempDir folder;
    const std::string dictionary = folder.file("MWDDF.ADD");
    CreatePracticeDictionary(dictionary);
    AddDictionaryUser(dictionary, "user", "s3cret-Pa55");
    const Cli cli(true);
    const QStringList count = {"sql", QString::fromStdString(dictionary), "Select Count(*) As N From MWPAT"};

    const std::string refusedLogin = "Login failed for user 'user' on " + dictionary + ". ";
    const ProcessOutcome refused = cli.Run(count);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.find(refusedLogin + "Tolvane found no password: "), 0u) << refused.err;

    for (const std::string password : {"wrong", "s3cret-Pa55"}) {
        const ProcessOutcome stored = cli.Run({"set-password"}, password + "\n");
        EXPECT_EQ(stored.exitCode, 0) << stored.err;
        EXPECT_EQ((stored.out + stored.err).find(password), std::string::npos) << "never printed";
        if (password != "wrong") continue;
        const ProcessOutcome refusedStored = cli.Run(count);
        EXPECT_EQ(refusedStored.exitCode, 1);
        EXPECT_EQ(refusedStored.err.find(refusedLogin + "Tolvane took the password from the keyring (where tolvane-cli "
                                                        "set-password stores it). Give the dictionary password with "),
                  0u)
            << refusedStored.err;
    }
    const ProcessOutcome opened = cli.Run(count);
    EXPECT_EQ(opened.exitCode, 0) << opened.err;
    EXPECT_EQ(opened.out, "N\n0\n");
}

}  // namespace
