// The dictionary login: asked only when the dictionary defines users.
#include "db/sqlite/LocalServer.h"
#include "tests/db/DbFixture.h"

namespace {

// Tries a login through a connection of its own each time, so an earlier successful login cannot
// carry over into the next attempt.
class LoginTest : public DictionaryTest {
protected:
    std::string connectAs(const std::string& user, const std::string& password)
    {
        TDbConnection connection("datapath");
        connection.SetConnectPath(path);
        connection.SetUserName(user);
        connection.SetPassword(password);
        TDbQuery query("qryOrphanCase", connection, {"Select 1 n"});
        // Opening the query connects on demand, so a refused login surfaces here, without the
        // query's name in front of the message.
        return ErrorOf([&] { query.Open(); });
    }
};

TEST_F(LoginTest, DictionaryWithoutUsersNeedsNoLogin)
{
    EXPECT_EQ(connectAs("", ""), "no error");
    // With no users defined, a login that is presented anyway is ignored, not refused.
    EXPECT_EQ(connectAs("user", "anything"), "no error");
}

TEST_F(LoginTest, DictionaryWithUsersChecksThePassword)
{
    AddDictionaryUser(path, "user", "s3cret pass");
    EXPECT_EQ(connectAs("user", "s3cret pass"), "no error");
    EXPECT_EQ(connectAs("USER", "s3cret pass"), "no error");  // user names ignore letter case
    std::string refused = "Login failed for user 'user' on " + path;
    EXPECT_EQ(connectAs("user", "wrong"), refused);
    EXPECT_EQ(connectAs("user", ""), refused);
    // An unknown user gets the same text as a wrong password, so the message does not tell which
    // of the two was at fault.
    EXPECT_EQ(connectAs("nobody", "s3cret pass"), "Login failed for user 'nobody' on " + path);
}

TEST_F(LoginTest, PasswordIsStoredAsASaltedHash)
{
    AddDictionaryUser(path, "user", "first");
    // Adding a known user again replaces the hash and adds no second row, which the count of one
    // below confirms.
    AddDictionaryUser(path, "user", "second");  // a new password for a known user
    EXPECT_EQ(connectAs("user", "first"), "Login failed for user 'user' on " + path);
    EXPECT_EQ(connectAs("user", "second"), "no error");
    // db has not connected yet. The dictionary has users by now, so the login must be set before
    // the query below connects.
    db.SetUserName("user");
    db.SetPassword("second");
    std::vector<std::string> hashes = Column(db, {"Select * From DictionaryUsers"}, "Password Hash");
    ASSERT_EQ(hashes.size(), 1u);
    EXPECT_EQ(hashes[0].find("second"), std::string::npos);
    // The stored text begins with the name of the hash algorithm, and rfind with position 0 tests
    // just that beginning.
    EXPECT_EQ(hashes[0].rfind("$argon2", 0), 0u) << hashes[0];
}

TEST_F(LoginTest, FreeTableDirectoryHasNoLogin)
{
    // The dictionary with this user lies in the very folder that is opened next as free tables,
    // yet its users do not apply there and a wrong password is let through.
    AddDictionaryUser(path, "user", "secret");
    TDbConnection root("DbConnectionRootDataPath");
    root.SetConnectPath(dir.path().string());
    root.SetUserName("someone");
    root.SetPassword("wrong");
    EXPECT_EQ(ErrorOf([&] { root.Connect(); }), "no error");
    EXPECT_EQ(ErrorOf([&] { AddDictionaryUser(dir.path().string(), "user", "x"); }),
              "Only a data dictionary has users: " + dir.path().string());
}

}  // namespace
