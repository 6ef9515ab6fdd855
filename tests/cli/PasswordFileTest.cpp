// --password-file: the password of a file that only its owner may read, and
// the refusal of any other file, by a message that says what to mend.
#include "tests/cli/CliRunner.h"

#include "db/sqlite/LocalServer.h"
#include "demo/PracticeSchema.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Unusual enough that finding it in some output can only mean that the password was shown.
const std::string kPassword = "fi1e-Pa55word";

// Each test gets a new dictionary with a password and a password file that holds it. The file's
// mode is left to the system here, so the tests set it themselves before they rely on it.
class PasswordFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreatePracticeDictionary(dictionary);
        AddDictionaryUser(dictionary, "user", kPassword);
        // The login works only if the carriage return, the line feed and the second line are all
        // left out of the password.
        std::ofstream(passwordFile) << kPassword << "\r\n"
                                    << "a second line is no part of it\n";
    }
    // A query that needs the login to succeed. The practice has no patients, so its answer is a
    // count of 0.
    ProcessOutcome Count() const
    {
        return cli.Run({"sql", "--password-file", QString::fromStdString(passwordFile),
                        QString::fromStdString(dictionary), "Select Count(*) As N From MWPAT"});
    }

    // Declared first because the two paths below are built from it, and members are initialised in
    // the order of their declaration.
    TempDir folder;
    const std::string dictionary = folder.file("MWDDF.ADD");
    const std::string passwordFile = folder.file("password");
    Cli cli;  // whose own password, from the environment, is the wrong one
};

TEST_F(PasswordFileTest, AFileOnlyItsOwnerCanReadGivesThePassword)
{
    // Neither mode gives the group or others any right; whether the owner may also write makes no
    // difference.
    for (const mode_t mode : {0600, 0400}) {
        ASSERT_EQ(chmod(passwordFile.c_str(), mode), 0);
        const ProcessOutcome count = Count();
        EXPECT_EQ(count.exitCode, 0) << std::oct << mode << ": " << count.err;
        EXPECT_EQ(count.out, "N\n0\n");
    }
    const ProcessOutcome check = cli.Run({"check", "--dictionary", QString::fromStdString(dictionary), "--all",
                                          "--json", "--list", "--password-file", QString::fromStdString(passwordFile)});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ((check.out + check.err).find(kPassword), std::string::npos) << "never in the JSON document";

    // The same query without the file fails, which proves that the runs above took their password
    // from it and not from the environment.
    const ProcessOutcome withoutFile =
        cli.Run({"sql", QString::fromStdString(dictionary), "Select Count(*) As N From MWPAT"});
    EXPECT_NE(withoutFile.err.find("Login failed"), std::string::npos) << "the environment's password is wrong";
}

TEST_F(PasswordFileTest, AnyOtherFileIsRefusedSayingWhy)
{
    // `make` spoils a file that would be accepted, and `message` is a part of the reason that must
    // be given.
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;
    };
    const Case cases[] = {
        {"readable by the group", [&] { chmod(passwordFile.c_str(), 0640); },
         "other users may read or change it (mode 0640); make it private with chmod 600 "},
        {"readable by everyone", [&] { chmod(passwordFile.c_str(), 0644); }, "(mode 0644)"},
        {"writable by the group", [&] { chmod(passwordFile.c_str(), 0620); }, "(mode 0620)"},
        {"missing", [&] { std::filesystem::remove(passwordFile); }, "No such file or directory"},
        {"a folder",
         [&] {
             // The file has to go first, since the folder takes its name.
             std::filesystem::remove(passwordFile);
             std::filesystem::create_directory(passwordFile);
         },
         "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left a folder, a file with other rights or nothing at all. Each
        // case starts again from a private file with the right password, so the refusal can only
        // come from what `make` does.
        std::filesystem::remove_all(passwordFile);
        std::ofstream(passwordFile) << kPassword << "\n";
        chmod(passwordFile.c_str(), 0600);
        c.make();
        const ProcessOutcome count = Count();
        EXPECT_EQ(count.exitCode, 1);
        EXPECT_NE(count.err.find("The password file " + passwordFile + " is not used: "), std::string::npos)
            << count.err;
        EXPECT_NE(count.err.find(c.message), std::string::npos) << count.err;
        EXPECT_EQ((count.out + count.err).find(kPassword), std::string::npos) << "never shown";
    }

    // Skipping ends the test here, after the cases above have run, so they count for an ordinary
    // user as well.
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    std::filesystem::remove_all(passwordFile);
    std::ofstream(passwordFile) << kPassword << "\n";
    chmod(passwordFile.c_str(), 0600);
    // The mode stays 0600, so the owner is the only thing wrong. Root could read the file all the
    // same: the refusal must come from a check of the owner, not from a failed open.
    ASSERT_EQ(chown(passwordFile.c_str(), 65534, 65534), 0);
    const ProcessOutcome count = Count();
    EXPECT_EQ(count.exitCode, 1);
    EXPECT_NE(count.err.find("it belongs to another user"), std::string::npos) << count.err;
}

// A refused login says where the password came from, never the password,
// and the ways to give the right one; for sql and fix alike.
TEST_F(PasswordFileTest, ARefusedLoginSaysWhereThePasswordCameFromAndHowToGiveOne)
{
    const std::string wrongPassword = "wr0ng-Pa55word";
    std::ofstream(passwordFile, std::ios::trunc) << wrongPassword << "\n";
    chmod(passwordFile.c_str(), 0600);
    // The whole message is compared below, so a change to the program's wording has to be made
    // here too.
    const std::string ways =
        "Give the dictionary password with --password-file FILE (a file of your own, readable by you alone), in the "
        "environment variable TOLVANE_DICTIONARY_PASSWORD (which takes the place of the keyring), or in the keyring "
        "with tolvane-cli set-password.\n";
    const std::string variable = "Tolvane took the password from the environment variable TOLVANE_DICTIONARY_PASSWORD";
    const struct {
        const char* what;
        // An optional, because a variable that is set but empty is a case of its own and must be
        // told apart from one that is not set.
        std::optional<std::string> variable;  // unset when empty
        bool withFile;
        std::string origin;
    } cases[] = {
        {"the variable", wrongPassword, false, variable + ". "},
        {"the variable, empty", "", false, variable + ", which holds the empty password. "},
        {"the file", wrongPassword, true, "Tolvane took the password from the password file " + passwordFile + ". "},
        {"nowhere", std::nullopt, false,
         "Tolvane found no password: TOLVANE_DICTIONARY_PASSWORD is not set, and the keyring holds none or cannot be "
         "reached here. "},
    };
    const QString dictionaryPath = QString::fromStdString(dictionary);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Cli for each case, in place of the fixture's: a variable set for one case must not
        // linger into the next, and the last case needs it unset.
        Cli cli(true);
        // Nothing creates a socket at this path, so the keyring cannot be reached even when the
        // test runs in a desktop session.
        cli.SetEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Q(folder.path() / "no-bus"));
        // The file case sets the variable as well; that the message then names the file shows that
        // the file takes precedence.
        if (c.variable) cli.SetEnvironment("TOLVANE_DICTIONARY_PASSWORD", QString::fromStdString(*c.variable));
        const QStringList file =
            c.withFile ? QStringList{"--password-file", QString::fromStdString(passwordFile)} : QStringList{};
        // sql takes the dictionary as a plain argument and fix as an option, but the message must
        // be the same for both.
        for (const QStringList& command :
             {QStringList{"sql"} + file + QStringList{dictionaryPath, "Select 1 As x"},
              QStringList{"fix"} + file + QStringList{"--dictionary", dictionaryPath, "--all"}}) {
            const ProcessOutcome refused = cli.Run(command);
            EXPECT_EQ(refused.exitCode, 1);
            // Equality rather than a search, so that nothing else may appear on standard error.
            EXPECT_EQ(refused.err, "Login failed for user 'user' on " + dictionary + ". " + c.origin + ways);
            EXPECT_EQ((refused.out + refused.err).find(wrongPassword), std::string::npos) << "never shown";
        }
    }
}

// Without a desktop session there is no keyring: set-password says so and
// names the two other ways.
TEST(SetPasswordWithoutKeyring, NamesTheOtherWays)
{
    TempDir folder;
    Cli cli(true);
    cli.SetEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Q(folder.path() / "no-bus"));
    const ProcessOutcome stored = cli.Run({"set-password"}, kPassword + "\n");
    EXPECT_EQ(stored.exitCode, 1);
    // The error has to name the missing keyring and both ways around it; the wording between these
    // parts is left open.
    for (const char* part : {"No keyring is reachable here", "--password-file FILE", "TOLVANE_DICTIONARY_PASSWORD"})
        EXPECT_NE(stored.err.find(part), std::string::npos) << stored.err;
    EXPECT_EQ((stored.out + stored.err).find(kPassword), std::string::npos);
}

}  // namespace
