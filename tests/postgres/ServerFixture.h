// Practices on the test program's own PostgreSQL cluster: a fresh database
// for each test, a server dictionary naming it in a temporary folder, and a
// connection to it.
#pragma once

#include "db/TDbConnection.h"
#include "db/TDbQuery.h"
#include "db/postgres/ServerDictionary.h"
#include "tests/support/PracticeFixture.h"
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

// Where the sequence of an identity (Autoinc) column stands: the largest
// number it has handed out or been moved past, one below the next it gives.
inline long long SequenceFloor(TDbConnection& connection, const std::string& table, const std::string& column)
{
    TDbQuery read("SequenceFloor", connection,
                  {"Select coalesce(last_value, start_value - 1)::text As n From pg_sequences",
                   "Where quote_ident(schemaname) || '.' || quote_ident(sequencename) =",
                   " pg_get_serial_sequence(:table, :column)"});
    read.SetParam("table", table);
    read.SetParam("column", column);
    read.Open();
    if (read.RecordCount() != 1) throw std::runtime_error(table + "." + column + " has no sequence");
    return std::stoll(read.FieldAsText("n"));
}

// Where the sequences of the case and claim numbers stand.
struct PracticeNumbering {
    long long cases = 0;
    long long claims = 0;
    bool operator==(const PracticeNumbering&) const = default;
};

inline void PrintTo(const PracticeNumbering& numbering, std::ostream* out)
{
    *out << "cases at " << numbering.cases << ", claims at " << numbering.claims;
}

inline PracticeNumbering NumberingOf(TDbConnection& connection)
{
    return {SequenceFloor(connection, "MWCAS", "Case Number"), SequenceFloor(connection, "MWCLA", "Claim Number")};
}

// A mistyped case number and a claim number far ahead of the server's
// numbering, named by a transaction: the practice's three cases and two
// claims were numbered by the server, so its sequences stand at 3 and 2.
inline const PracticeNumbering kNumberingBeforeRepair = {3, 2};
inline const PracticeNumbering kMistypedNumbers = {2147483640, 9000};

inline void AddMistypedNumbers(PracticeFixture& practice)
{
    practice.Insert("MWPAT", {{"Chart Number", "AAA001"}, {"Last Name", "Able"}});
    for (int cas = 0; cas < 3; ++cas) practice.Insert("MWCAS", {{"Chart Number", "AAA001"}});
    for (int claim = 0; claim < 2; ++claim) practice.Insert("MWCLA", {{"Chart Number", "AAA001"}, {"Case Number", 1}});
    practice.Insert("MWTRN", {{"Chart Number", "AAA001"},
                              {"Case Number", static_cast<std::int32_t>(kMistypedNumbers.cases)},
                              {"Claim Number", static_cast<std::int32_t>(kMistypedNumbers.claims)},
                              {"Procedure Code", "99213"},
                              {"Transaction Type", "A"},
                              {"Attending Provider", "DOC"}});
}
