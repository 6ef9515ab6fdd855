// Reaching a practice on a server: the server dictionary, the server types
// a connection permits, the login the server checks, TLS, and a server
// that does not answer.
#include "db/TDbQuery.h"
#include "db/postgres/ServerDictionary.h"
#include "tests/db/DbFixture.h"
#include "tests/postgres/ServerFixture.h"

namespace {

struct DictionaryCase {
    const char* text;
    const char* error;  // "" when the text reads
};

const DictionaryCase kDictionaryCases[] = {
    {"[Tolvane server dictionary]\nhost = db\ndatabase = main\n", ""},
    {"\xEF\xBB\xBF[Tolvane server dictionary]\r\n# comment\r\n; comment\r\n\r\n HOST=db \r\ndatabase= main\r\n", ""},
    {"host = db\ndatabase = main\n", "Server dictionary X, line 1: the first line must be [Tolvane server dictionary]"},
    {"[Tolvane server dictionary]\nhost = db\n", "Server dictionary X: database is missing"},
    {"[Tolvane server dictionary]\ndatabase = main\npassword = secret\n",
     "Server dictionary X, line 3: a server dictionary never holds a password: the login is the practice's user and "
     "dictionary password"},
    {"[Tolvane server dictionary]\nhost = db\ndatabase = main\nsslmode = always\n",
     "Server dictionary X, line 4: sslmode must be disable, allow, prefer, require, verify-ca or verify-full, not "
     "always"},
    {"[Tolvane server dictionary]\nhost = db\nport = 5432a\ndatabase = main\n",
     "Server dictionary X, line 3: port must be a number, not 5432a"},
    {"[Tolvane server dictionary]\nhost = db\ndbname = main\n",
     "Server dictionary X, line 3: unknown key dbname (known: host, port, database, sslmode)"},
    {"[Tolvane server dictionary]\nhost db\n", "Server dictionary X, line 2: expected key = value"},
};

TEST(ServerDictionaryTest, IsReadAsWrittenByHandOrRefusedWithItsLine)
{
    for (const DictionaryCase& c : kDictionaryCases) {
        SCOPED_TRACE(c.text);
        try {
            ServerDictionary read = ParseServerDictionary(c.text, "X");
            EXPECT_STREQ(c.error, "");
            EXPECT_EQ(read.host, "db");
            EXPECT_EQ(read.database, "main");
            EXPECT_EQ(read.port, "5432");
            EXPECT_EQ(read.sslmode, "prefer");
        } catch (const DbError& error) {
            EXPECT_EQ(error.what(), std::string(c.error));
        }
    }
    ServerDictionary written{"/run/postgresql", "5433", "main_street", "require"};
    ServerDictionary reread = ParseServerDictionary(ServerDictionaryText(written), "X");
    EXPECT_EQ(reread.host, written.host);
    EXPECT_EQ(reread.port, written.port);
    EXPECT_EQ(reread.database, written.database);
    EXPECT_EQ(reread.sslmode, written.sslmode);
}

class ServerLoginTest : public ServerTest {
protected:
    std::string ConnectError(TDbConnection& connection)
    {
        return ErrorOf([&] { connection.Connect(); });
    }

    std::string WriteTcpDictionary(const std::string& sslmode = "prefer", int port = TestCluster().Port())
    {
        ServerDictionary dictionary = DictionaryFor(database, Reach::Tcp);
        dictionary.sslmode = sslmode;
        dictionary.port = std::to_string(port);
        WriteFile(tcpPath, ServerDictionaryText(dictionary));
        return tcpPath;
    }

    std::string tcpPath = dir.file("tcp/mwddf.add");
};

TEST_F(ServerLoginTest, EachKindOfDictionaryNeedsItsServerType)
{
    TDbConnection localOnly("localOnly");
    LogIn(localOnly, path);
    localOnly.SetServerTypes(stLocal);
    EXPECT_EQ(ConnectError(localOnly), "No server available: " + path +
                                           " is a server dictionary, which needs the remote server, and the "
                                           "connection does not permit it");

    const std::string localPath = dir.file("local.add");
    CreateLocalDatabase(localPath);
    TDbConnection remoteOnly("remoteOnly");
    remoteOnly.SetConnectPath(localPath);
    remoteOnly.SetServerTypes(stRemote);
    EXPECT_EQ(ConnectError(remoteOnly), "No server available: the connection does not permit the local server, and " +
                                            localPath + " is a local data dictionary, not a server dictionary");

    TDbConnection remote("remote");
    LogIn(remote, path);
    remote.SetServerTypes(stRemote);
    remote.Connect();
    EXPECT_TRUE(remote.Connected());
}

TEST_F(ServerLoginTest, TheServerChecksThePasswordAndTheMessageNeverShowsIt)
{
    std::filesystem::create_directory(dir.file("tcp"));
    WriteTcpDictionary();
    const std::string wrongPassword = "Tr0ub4dor&3";
    TDbConnection wrong("wrong");
    LogIn(wrong, dir.file("TCP/MWDDF.ADD"), wrongPassword);
    const std::string error = ConnectError(wrong);
    EXPECT_NE(error.find("Cannot connect to database " + database + " on 127.0.0.1 port "), std::string::npos) << error;
    EXPECT_NE(error.find("password authentication failed for user \"user\""), std::string::npos) << error;
    EXPECT_EQ(error.find(wrongPassword), std::string::npos) << error;

    TDbConnection right("right");
    LogIn(right, tcpPath);
    EXPECT_EQ(Column(right, {"Select current_user Who"}, "Who"), std::vector<std::string>{"user"});
}

TEST_F(ServerLoginTest, TlsIsUsedAsTheDictionaryAsks)
{
    std::filesystem::create_directory(dir.file("tcp"));
    for (const char* sslmode : {"require", "disable"}) {
        SCOPED_TRACE(sslmode);
        WriteTcpDictionary(sslmode);
        TDbConnection connection("tls");
        LogIn(connection, tcpPath);
        EXPECT_EQ(Column(connection, {"Select ssl From pg_stat_ssl Where pid = pg_backend_pid()"}, "ssl"),
                  std::vector<std::string>{std::string(sslmode) == "require" ? "1" : "0"});
    }
}

TEST_F(ServerLoginTest, AServerThatDoesNotAnswerIsAClearErrorAtOnce)
{
    std::filesystem::create_directory(dir.file("tcp"));
    WriteTcpDictionary("prefer", FreeLocalPort());
    TDbConnection down("down");
    LogIn(down, tcpPath);
    const std::string error = ConnectError(down);
    EXPECT_EQ(error.find("Cannot connect to database " + database + " on 127.0.0.1 port "), 0u) << error;
    EXPECT_NE(error.find("Connection refused"), std::string::npos) << error;
    EXPECT_FALSE(down.Connected());
}

}  // namespace
