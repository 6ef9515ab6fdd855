// tolvane-cli set-password against a real secret store: the password it
// stores is the one the dictionary login then presents, it is never printed,
// and it never crosses the session bus in the clear.
#include "db/sqlite/LocalServer.h"
#include "demo/PracticeSchema.h"
#include "tests/cli/CliRunner.h"

#include <QProcess>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

// Everything that crosses the session bus meanwhile, as dbus-monitor prints
// it (a byte array that is all printable as a quoted text).
class BusMonitor {
public:
    BusMonitor()
    {
        FMonitor.start("dbus-monitor", {"--session"});
        // Its first line comes once it watches the bus.
        EXPECT_TRUE(FMonitor.waitForReadyRead(10000)) << "dbus-monitor did not start";
    }
    ~BusMonitor()
    {
        FMonitor.kill();
        FMonitor.waitForFinished();
    }

    std::string Stop()
    {
        FMonitor.terminate();
        EXPECT_TRUE(FMonitor.waitForFinished(10000));
        return FMonitor.readAllStandardOutput().toStdString();
    }

private:
    QProcess FMonitor;
};

TEST(SetPassword, ThePasswordCrossesTheBusOnlyEncrypted)
{
#ifdef _WIN32
    GTEST_SKIP() << "the Credential Manager is reached through no bus to watch";
#endif
    if (!qEnvironmentVariableIsSet("TOLVANE_TEST_SECRET_SERVICE"))
        GTEST_SKIP() << "runs under tests/practice/with-secret-service";
    TempDir folder;
    const std::string dictionary = folder.file("MWDDF.ADD");
    const std::string password = "Cl34r-T3xt-Pa55";
    CreatePracticeDictionary(dictionary);
    AddDictionaryUser(dictionary, "user", password);
    const Cli cli(true);

    BusMonitor monitor;
    const ProcessOutcome stored = cli.Run({"set-password"}, password + "\n");
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    const ProcessOutcome opened = cli.Run({"sql", QString::fromStdString(dictionary), "Select 1 As one"});
    EXPECT_EQ(opened.exitCode, 0) << opened.err;
    const std::string traffic = monitor.Stop();

    // The monitor saw the password go to the keyring and come back.
    EXPECT_NE(traffic.find("member=CreateItem"), std::string::npos) << traffic;
    EXPECT_NE(traffic.find("member=GetSecret"), std::string::npos) << traffic;
    EXPECT_EQ(traffic.find(password), std::string::npos) << "the password crossed the bus in the clear";
}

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
