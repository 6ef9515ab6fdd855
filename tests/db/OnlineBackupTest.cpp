// The local server's copy of a practice (TDbConnection::BackUpInto): a data
// dictionary, or every table file of a folder of free tables, copied into a
// folder of its own while another program holds a write transaction open on
// the practice, each copy a practice that opens and holds what was committed.
#include "db/FilePaths.h"
#include "db/sqlite/LocalServer.h"
#include "tests/db/DbFixture.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The names of a folder's entries, sorted.
std::vector<std::string> EntriesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(Utf8FromPath(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Codes(const std::string& connectPath)
{
    TDbConnection copy("copy");
    copy.SetConnectPath(connectPath);
    return Column(copy, {"Select \"Code\" From MWINS Order By 1"}, "Code");
}

TEST(OnlineBackup, AFolderOfFreeTablesIsCopiedTableFileByTableFile)
{
    TempDir dir;
    CreateLocalDatabase(dir.file("practice"));
    TDbConnection practice("datapath");
    practice.SetConnectPath(dir.file("practice"));
    Exec(practice, {"Create Table MWINS (\"Code\" char(5))"});
    Exec(practice, {"Create Table MWTRN (\"Entry Number\" integer)"});
    Exec(practice, {"Insert Into MWINS Values ('A1'), ('B2')"});
    TempDir copies;

    const std::string copy = practice.BackUpInto(Utf8FromPath(copies.path()), {"MWINS", "MWPHY"});

    EXPECT_EQ(PathFromUtf8(copy).parent_path(), copies.path());
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(copy).filename()).rfind("practice-", 0), 0u) << copy;
    EXPECT_EQ(EntriesOf(PathFromUtf8(copy)), (std::vector<std::string>{"MWINS.sqlite", "MWTRN.sqlite"}));
    EXPECT_EQ(Codes(copy), (std::vector<std::string>{"A1", "B2"}));
}

// A data dictionary MWDDF.ADD in `dir` with a table MWINS holding carrier A1,
// and the connection `practice` to it, disconnected.
std::string DictionaryWithACarrier(const TempDir& dir, TDbConnection& practice)
{
    const std::string dictionary = dir.file("MWDDF.ADD");
    CreateLocalDatabase(dictionary);
    practice.SetConnectPath(dictionary);
    Exec(practice, {"Create Table MWINS (\"Code\" char(5))"});
    Exec(practice, {"Insert Into MWINS Values ('A1')"});
    practice.Disconnect();
    return dictionary;
}

TEST(OnlineBackup, ACopyTakenWhileAnotherProgramWritesHoldsWhatWasCommitted)
{
    TempDir dir;
    TDbConnection practice("datapath");
    const std::string dictionary = DictionaryWithACarrier(dir, practice);

    // Another program's write transaction, open while the copy is taken.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dictionary.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO MWINS VALUES ('B2')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    TempDir copies;
    std::vector<std::string> made;
    for (int copy = 0; copy < 2; ++copy) made.push_back(practice.BackUpInto(Utf8FromPath(copies.path()), {"MWINS"}));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    for (const std::string& copy : made) {
        SCOPED_TRACE(copy);
        EXPECT_EQ(PathFromUtf8(copy).filename(), "MWDDF.ADD");
        EXPECT_EQ(Codes(copy), (std::vector<std::string>{"A1"}));
    }
    // Two copies of one second each get a folder of their own.
    const std::string first = Utf8FromPath(PathFromUtf8(made[0]).parent_path().filename());
    const std::string second = Utf8FromPath(PathFromUtf8(made[1]).parent_path().filename());
    EXPECT_NE(first, second);
    if (second.substr(0, first.size()) == first) {
        EXPECT_EQ(second, first + "-2");
    }
    EXPECT_EQ(Codes(dictionary), (std::vector<std::string>{"A1", "B2"}));
}

#ifndef _WIN32
TEST(OnlineBackup, ACopyIsNoMoreOpenToOthersThanItsPractice)
{
    TempDir dir;
    TDbConnection practice("datapath");
    const std::string dictionary = DictionaryWithACarrier(dir, practice);
    fs::permissions(dictionary, fs::perms::owner_read | fs::perms::owner_write);
    TempDir copies;

    const std::string copy = practice.BackUpInto(Utf8FromPath(copies.path()), {"MWINS"});

    EXPECT_EQ(fs::status(PathFromUtf8(copy)).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}
#endif

}  // namespace
