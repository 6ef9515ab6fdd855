// Reaching a practice on a server: the server dictionary, the server types
// a connection permits, the login the server checks, TLS, and a server
// that does not answer.
#include "db/PrintableText.h"
#include "db/TDbQuery.h"
#include "db/postgres/ServerDictionary.h"
#include "db/sqlite/LocalServer.h"
#include "tests/db/DbFixture.h"
#include "tests/postgres/ServerFixture.h"

namespace {

using namespace std::string_literals;

// One row of the table: a dictionary text and the exact message its parsing must give. An empty
// error means more than "no throw": the test then also expects host db, database main, port 5432
// and sslmode prefer, so a new accepted row has to yield those same four values.
struct DictionaryCase {
    std::string text;
    std::string error;  // "" when the text reads
};

const std::string kHead = "[Tolvane server dictionary]\n";
// As long as a database name may be. One row adds a single x to go over the limit (63 + 1 = 64
// bytes), and the test below expects the name itself to be accepted whole.
const std::string kLongestName(ServerNameBytes, 'n');

// The second row shows what is tolerated: a byte order mark, CRLF endings, comments, blank lines,
// an upper-case key and uneven spaces. A missing key is reported without a line number, since no
// one line is at fault. The s suffix on the row with \0 keeps the text after the NUL, which a
// plain literal would lose when appended. The literal holding \x9b is split because the 0 after it
// would otherwise be read as part of the hex escape.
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
    // Each key once: a reader of the file must not see one database and the engine reach another.
    {kHead + "host = db\ndatabase = main\n# the new one\nDatabase = other\n",
     "Server dictionary X, line 5: database is written twice, on lines 3 and 5; a server dictionary names each once"},
    {kHead + "host = db\nhost = elsewhere\ndatabase = main\n",
     "Server dictionary X, line 3: host is written twice, on lines 2 and 3; a server dictionary names each once"},
    {kHead + "host = db\nport = 5432\ndatabase = main\nport = 5433\n",
     "Server dictionary X, line 5: port is written twice, on lines 3 and 5; a server dictionary names each once"},
    {kHead + "host = db\ndatabase = main\nsslmode = prefer\nsslmode = disable\n",
     "Server dictionary X, line 5: sslmode is written twice, on lines 4 and 5; a server dictionary names each once"},
    // Control characters, and a name the server would cut short.
    {kHead + "host = db\ndatabase = ma\0in\n"s,
     "Server dictionary X, line 3: database holds a control character: ma\\x00in"},
    {kHead + "host = d\x1b[2Jb\ndatabase = main\n",
     "Server dictionary X, line 2: host holds a control character: d\\x1b[2Jb"},
    {kHead + "host = db\ndatabase = ma\tin\n",
     "Server dictionary X, line 3: database holds a control character: ma\\tin"},
    {kHead + "host = db\ndatabase = " + kLongestName + "x\n",
     ("Server dictionary X, line 3: database " + kLongestName +
      "x is 64 bytes long; the server's names are at most 63 bytes")},
    {kHead + "host = " + std::string(256, 'h') + "\ndatabase = main\n",
     "Server dictionary X, line 2: host is 256 bytes long; a host name, address or socket folder is at most 255 "
     "bytes"},
    // What the file says is quoted safe to print.
    {kHead + "host = db\n\x1b]0;pwned\x07\x1b[2J = 1\n",
     "Server dictionary X, line 3: unknown key \\x1b]0;pwned\\x07\\x1b[2j (known: host, port, database, sslmode)"},
    {kHead + "host = db\ndatabase = main\nsslmode = \xc2\x9b"
             "0m\n",
     "Server dictionary X, line 4: sslmode must be disable, allow, prefer, require, verify-ca or verify-full, not "
     "\\xc2\\x9b0m"},
};

// Rows are parsed under the name X, which is why each expected message begins with "Server
// dictionary X".
TEST(ServerDictionaryTest, IsReadAsWrittenByHandOrRefusedWithItsLine)
{
    for (const DictionaryCase& c : kDictionaryCases) {
        // The text is escaped for the trace because some rows hold control characters.
        SCOPED_TRACE(ShownValue(c.text));
        try {
            ServerDictionary read = ParseServerDictionary(c.text, "X");
            // Reached only when parsing did not throw, so a row that should have been refused
            // fails here.
            EXPECT_EQ(c.error, "");
            EXPECT_EQ(read.host, "db");
            EXPECT_EQ(read.database, "main");
            // Neither accepted row writes a port or an sslmode, so these two lines check the
            // defaults.
            EXPECT_EQ(read.port, "5432");
            EXPECT_EQ(read.sslmode, "prefer");
        } catch (const DbError& error) {
            // An accepted row that throws fails here too, because its expected error is empty.
            EXPECT_EQ(error.what(), c.error);
        }
    }
    // The limit is inclusive: 63 bytes pass and come back uncut.
    EXPECT_EQ(ParseServerDictionary(kHead + "host = db\ndatabase = " + kLongestName + "\n", "X").database,
              kLongestName);
    // 20 << 20 is 20 * 1048576 = 20971520 bytes, the size named in the expected message. A huge
    // value must be quoted only by its first ShownValueBytes bytes, not in full.
    const std::string huge(20 << 20, 'x');
    const std::string hugeError = ErrorOf([&] { ParseServerDictionary(kHead + "sslmode = " + huge + "\n", "X"); });
    EXPECT_EQ(hugeError, "Server dictionary X, line 2: sslmode must be disable, allow, prefer, require, verify-ca or "
                         "verify-full, not " +
                             std::string(ShownValueBytes, 'x') + "... (20971520 bytes)");

    // Port and sslmode differ from the defaults 5432 and prefer, so a field lost in writing or
    // reading would come back changed and be noticed.
    ServerDictionary written{"/run/postgresql", "5433", "main_street", "require"};
    ServerDictionary reread = ParseServerDictionary(ServerDictionaryText(written), "X");
    EXPECT_EQ(reread.host, written.host);
    EXPECT_EQ(reread.port, written.port);
    EXPECT_EQ(reread.database, written.database);
    EXPECT_EQ(reread.sslmode, written.sslmode);
}

// Adds to the base's socket dictionary a second one that goes over TCP, where the password
// matters. A test must create the folder "tcp" before anything is written to tcpPath, since
// opening an output stream does not create folders and WriteFile reports no failure.
class ServerLoginTest : public ServerTest {
protected:
    std::string ConnectError(TDbConnection& connection)
    {
        return ErrorOf([&] { connection.Connect(); });
    }

    // Replaces whatever tcpPath held before. The default port is looked up at each call, and a
    // test can pass another to point at a place where the cluster is not listening.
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
    // No user or password is set, as the refusal expected here concerns the kind of dictionary and
    // not the login.
    remoteOnly.SetConnectPath(localPath);
    remoteOnly.SetServerTypes(stRemote);
    EXPECT_EQ(ConnectError(remoteOnly), "No server available: the connection does not permit the local server, and " +
                                            localPath + " is a local data dictionary, not a server dictionary");

    // The same dictionary that was refused with stLocal connects when only stRemote is permitted.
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
    // The file was written as tcp/mwddf.add, so this also needs the path to be found whatever its
    // case, even on a case-sensitive file system.
    LogIn(wrong, dir.file("TCP/MWDDF.ADD"), wrongPassword);
    const std::string error = ConnectError(wrong);
    EXPECT_NE(error.find("Cannot connect to database " + database + " on 127.0.0.1 port "), std::string::npos) << error;
    EXPECT_NE(error.find("password authentication failed for user \"user\""), std::string::npos) << error;
    // The password must be absent from the message, hence the comparison for equality with npos.
    EXPECT_EQ(error.find(wrongPassword), std::string::npos) << error;

    // LogIn falls back to the cluster's real password, so only the password and the spelling of
    // the path differ from the failed attempt.
    TDbConnection right("right");
    LogIn(right, tcpPath);
    EXPECT_EQ(Column(right, {"Select current_user Who"}, "Who"), std::vector<std::string>{"user"});
}

TEST_F(ServerLoginTest, TlsIsUsedAsTheDictionaryAsks)
{
    std::filesystem::create_directory(dir.file("tcp"));
    struct Case {
        Reach reach;
        const char* sslmode;
        const char* ssl;
    };
    // Over the unix socket there is no network to protect: libpq connects
    // without TLS whatever the dictionary asks. (A Windows program has no
    // socket: it reaches the server over TCP alone.)
    const Case cases[] = {
        {Reach::Tcp, "require", "1"},
        {Reach::Tcp, "disable", "0"},
#ifndef _WIN32
        {Reach::Socket, "require", "0"},
        {Reach::Socket, "verify-full", "0"},
#endif
    };
    // Each pass overwrites the same dictionary and opens a new connection, because TLS is settled
    // when a session starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sslmode);
        ServerDictionary dictionary = DictionaryFor(database, c.reach);
        dictionary.sslmode = c.sslmode;
        WriteFile(tcpPath, ServerDictionaryText(dictionary));
        TDbConnection connection("tls");
        LogIn(connection, tcpPath);
        // pg_stat_ssl has a row for each server process; filtering on pg_backend_pid() leaves only
        // the session asking.
        EXPECT_EQ(Column(connection, {"Select ssl From pg_stat_ssl Where pid = pg_backend_pid()"}, "ssl"),
                  std::vector<std::string>{c.ssl});
    }
}

TEST_F(ServerLoginTest, AServerThatDoesNotAnswerIsAClearErrorAtOnce)
{
    std::filesystem::create_directory(dir.file("tcp"));
    // The port is one other than the cluster's, on which a connection is expected to be refused.
    WriteTcpDictionary("prefer", FreeLocalPort());
    TDbConnection down("down");
    LogIn(down, tcpPath);
    const std::string error = ConnectError(down);
    // Position 0 means the message must begin with these words, not merely contain them.
    EXPECT_EQ(error.find("Cannot connect to database " + database + " on 127.0.0.1 port "), 0u) << error;
    EXPECT_NE(error.find("Connection refused"), std::string::npos) << error;
    EXPECT_FALSE(down.Connected());
}

}  // namespace
