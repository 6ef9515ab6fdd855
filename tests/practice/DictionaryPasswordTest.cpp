#include "practice/DictionaryPassword.h"

#include "db/DbError.h"
#include "db/TDbConnection.h"
#include "db/sqlite/LocalServer.h"
#include "practice/PracticeLogin.h"
#include "tests/support/TempDir.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace {

const char* const kOverride = "TOLVANE_DICTIONARY_PASSWORD";

// A secret store that keeps its entries in memory.
class MemorySecretStore : public SecretStore {
public:
    std::optional<std::string> Read(const std::string& key) override
    {
        ++reads;
        auto entry = entries.find(key);
        if (entry == entries.end()) return std::nullopt;
        return entry->second;
    }
    void Write(const std::string& key, const std::string& secret) override { entries[key] = secret; }

    std::map<std::string, std::string> entries;
    int reads = 0;
};

// The error connecting raises, or the empty text.
std::string ConnectError(TDbConnection& connection)
{
    try {
        connection.Connect();
    } catch (const DbError& error) {
        return error.what();
    }
    return "";
}

// Leaves the override variable as it found it.
class DictionaryPasswordTest : public testing::Test {
protected:
    void SetUp() override
    {
        FHadOverride = qEnvironmentVariableIsSet(kOverride);
        FSavedOverride = qgetenv(kOverride);
        qunsetenv(kOverride);
    }
    void TearDown() override
    {
        if (FHadOverride)
            qputenv(kOverride, FSavedOverride);
        else
            qunsetenv(kOverride);
    }

private:
    bool FHadOverride = false;
    QByteArray FSavedOverride;
};

TEST_F(DictionaryPasswordTest, IsWhatWasStoredAndEmptyWhenNothingWas)
{
    MemorySecretStore store;
    EXPECT_EQ(ReadDictionaryPassword(store), "");
    StoreDictionaryPassword(store, "s3cret \xc3\xa9");
    EXPECT_EQ(ReadDictionaryPassword(store), "s3cret \xc3\xa9");
    StoreDictionaryPassword(store, "second");
    EXPECT_EQ(ReadDictionaryPassword(store), "second");
    EXPECT_EQ(store.entries.size(), 1u);
}

TEST_F(DictionaryPasswordTest, TheEnvironmentVariableOverridesTheStoreEvenWhenEmpty)
{
    MemorySecretStore store;
    StoreDictionaryPassword(store, "stored");
    qputenv(kOverride, "from environment");
    EXPECT_EQ(ReadDictionaryPassword(store), "from environment");
#ifndef _WIN32
    // Windows keeps no empty variable: setting one to the empty text removes it.
    qputenv(kOverride, "");
    EXPECT_EQ(ReadDictionaryPassword(store), "");
#endif
    EXPECT_EQ(store.reads, 0);
}

// Where the password came from, for the message of a login refused for it.
TEST_F(DictionaryPasswordTest, SaysWhereThePasswordCameFrom)
{
    MemorySecretStore store;
    EXPECT_EQ(FindDictionaryPassword(store).source, PasswordSource::None);
    StoreDictionaryPassword(store, "");
    EXPECT_EQ(FindDictionaryPassword(store).source, PasswordSource::SecretStore) << "even the empty password";
    qputenv(kOverride, "from environment");
    EXPECT_EQ(FindDictionaryPassword(store).source, PasswordSource::Environment);
}

TEST_F(DictionaryPasswordTest, NoReachableStoreMeansTheEmptyPassword)
{
    // main() points the session bus at nothing outside the keyring session.
    if (qEnvironmentVariableIsSet("TOLVANE_TEST_SECRET_SERVICE")) GTEST_SKIP() << "A secret store is running.";
    EXPECT_EQ(ReadDictionaryPassword(), "");
}

// A practice connection logs in as "user" with the password as it was read
// when last presented (the window presents it each time Fix is pressed).
TEST_F(DictionaryPasswordTest, APracticeConnectionLogsInWithThePasswordLastPresented)
{
    TempDir folder;
    const std::string dictionary = folder.file("MWDDF.ADD");
    CreateLocalDatabase(dictionary);
    AddDictionaryUser(dictionary, "user", "s3cret");
    TDbConnection connection("datapath");
    SetUpPracticeLogin(connection);
    connection.SetConnectPath(dictionary);
    // The refusal says where the password presented came from.
    const std::string refused = "Login failed for user 'user' on " + dictionary + ". " +
                                RefusedPasswordNote({"wrong", PasswordSource::Environment, ""});

    qputenv(kOverride, "wrong");
    PresentDictionaryPassword(connection);
    qputenv(kOverride, "s3cret");
    EXPECT_EQ(ConnectError(connection), refused);
    PresentDictionaryPassword(connection);
    EXPECT_EQ(ConnectError(connection), "");
}

// Against the platform's real store; runs only inside with-secret-service,
// which gives the test a private bus and keyring.
class SecretService : public DictionaryPasswordTest {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("TOLVANE_TEST_SECRET_SERVICE"))
            GTEST_SKIP() << "Runs only on the private keyring session of with-secret-service.";
        DictionaryPasswordTest::SetUp();
    }
};

TEST_F(SecretService, KeepsThePasswordAcrossReadsAndReplacesIt)
{
    EXPECT_EQ(ReadDictionaryPassword(), "");  // a fresh keyring holds none
    StoreDictionaryPassword("s3cret \xc3\xa9");
    EXPECT_EQ(ReadDictionaryPassword(), "s3cret \xc3\xa9");
    StoreDictionaryPassword("second");
    EXPECT_EQ(ReadDictionaryPassword(), "second");
    qputenv(kOverride, "from environment");
    EXPECT_EQ(ReadDictionaryPassword(), "from environment");
}

}  // namespace
