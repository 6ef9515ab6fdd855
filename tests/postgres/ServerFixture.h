// Practices on the test program's own PostgreSQL cluster: a fresh database
// for each test, a server dictionary naming it in a temporary folder, and a
// connection to it.
#pragma once

#include "db/TDbConnection.h"
#include "db/postgres/ServerDictionary.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCluster.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A dictionary for `database` reached over the cluster's unix socket, or
// over TCP on 127.0.0.1 (where the password is checked).
enum class Reach { Socket, Tcp };

inline ServerDictionary DictionaryFor(const std::string& database, Reach reach = Reach::Socket)
{
    ServerDictionary dictionary;
    dictionary.host = reach == Reach::Socket ? TestCluster().ClientHost() : "127.0.0.1";
    dictionary.port = std::to_string(TestCluster().Port());
    dictionary.database = database;
    return dictionary;
}

// A practice's connection as the window makes it: user "user", the
// dictionary password, both server types permitted.
inline void LogIn(TDbConnection& connection, const std::string& path,
                  const std::string& password = ThrowawayCluster::UserPassword)
{
    connection.SetConnectPath(path);
    connection.SetUserName(ThrowawayCluster::UserName);
    connection.SetPassword(password);
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(path, ServerDictionaryText(DictionaryFor(database)));
        LogIn(db, path);
    }

    TempDir dir;
    std::string database = TestCluster().CreateDatabase();
    std::string path = dir.file("MWDDF.ADD");
    TDbConnection db{"datapath"};
};
