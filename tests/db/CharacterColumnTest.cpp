// Character columns ignore trailing blanks wherever values are compared, in
// dictionaries made now and in dictionaries made before the engine declared
// it; the latter are upgraded inside the first write transaction only.
#include "tests/db/DbFixture.h"
#include "tests/support/FaultyDisk.h"
#include "tests/support/FileBytes.h"

namespace {

const char* const kParentAndChild =
    "CREATE TABLE PAT (\"Chart Number\" char(8) NOT NULL, \"Last Name\" char(25));"
    "CREATE UNIQUE INDEX PAT_Chart ON PAT (\"Chart Number\");"
    "CREATE TABLE TRN (\"Chart Number\" char(8), Amount numeric(10,2));"
    "CREATE INDEX TRN_Chart ON TRN (\"Chart Number\");"
    "INSERT INTO PAT VALUES ('NELSA000', 'Nelson');"
    "INSERT INTO TRN VALUES ('NELSA000  ', 10), ('NELSA000', 20), ('GONE', 30), ('GONE  ', 40);";

const std::vector<std::string> kOrphans = {
    "Select Distinct \"Chart Number\" From TRN",
    "Where \"Chart Number\" not in (Select \"Chart Number\" From PAT)",
};

class CharacterColumnTest : public DictionaryTest {};

TEST_F(CharacterColumnTest, TrailingBlanksCarryNoMeaningInSearchesKeysAndComparisons)
{
    for (const char* statement : {"Create Table PAT (\"Chart Number\" char(8) NOT NULL, \"Last Name\" char(25))",
                                  "Create Unique Index PAT_Chart On PAT (\"Chart Number\")",
                                  "Create Table TRN (\"Chart Number\" char(8), Amount numeric(10,2))"}) {
        Exec(db, {statement});
    }
    Exec(db, {"Insert Into PAT Values ('NELSA000', 'Nelson')"});
    Exec(db, {"Insert Into TRN Values ('NELSA000  ', 10), ('NELSA000', 20), ('GONE', 30), ('GONE  ', 40)"});

    EXPECT_EQ(Column(db, kOrphans, "Chart Number"), std::vector<std::string>{"GONE"});
    EXPECT_EQ(Column(db, {"Select count(*) n From PAT Where \"Chart Number\" = 'NELSA000   '"}, "n"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(Column(db, {"Select count(*) n From TRN t Join PAT p On p.\"Chart Number\" = t.\"Chart Number\""}, "n"),
              std::vector<std::string>{"2"});
    EXPECT_NE(ErrorOf([&] { Exec(db, {"Insert Into PAT Values ('NELSA000 ', 'Again')"}); }).find("UNIQUE"),
              std::string::npos);
    // Values are read without their trailing blanks.
    EXPECT_EQ(Column(db, {"Select \"Chart Number\" From TRN Where Amount = 10"}, "Chart Number"),
              std::vector<std::string>{"NELSA000"});
}

TEST_F(CharacterColumnTest, AnOlderDictionaryIsUpgradedOnlyByATransactionThatCommits)
{
    RawSql(path, kParentAndChild);
    const std::string before = FileBytes(path);

    // Reading compares without blanks already, and leaves the file as it was.
    EXPECT_EQ(Column(db, kOrphans, "Chart Number"), std::vector<std::string>{"GONE"});
    db.BeginTransaction();
    Exec(db, {"Insert Into PAT Values ('GONE', 'Lost')"});
    db.Rollback();
    db.Disconnect();
    EXPECT_EQ(FileBytes(path), before);

    db.BeginTransaction();
    Exec(db, {"Insert Into PAT Values ('GONE', 'Lost')"});
    db.Commit();
    db.Disconnect();
    EXPECT_TRUE(Column(db, kOrphans, "Chart Number").empty());
    EXPECT_EQ(Column(db, {"PRAGMA integrity_check"}, "integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_NE(Column(db, {"Select sql From sqlite_master Where name = 'PAT'"}, "sql")[0].find("COLLATE RTRIM"),
              std::string::npos);
    // A stored value keeps its blanks: nothing was rewritten.
    EXPECT_EQ(Column(db, {"Select length(\"Chart Number\") n From TRN Where Amount = 10"}, "n"),
              std::vector<std::string>{"10"});
}

TEST_F(CharacterColumnTest, AnOlderDictionaryWithKeysThatDifferOnlyInBlanksIsReportedAndLeftAsItWas)
{
    RawSql(path, std::string(kParentAndChild) + "INSERT INTO PAT VALUES ('NELSA000 ', 'Twice');");
    const std::string before = FileBytes(path);

    std::string error = ErrorOf([&] { db.BeginTransaction(); });

    EXPECT_NE(error.find("PAT holds values that differ only in trailing blanks under one unique key"),
              std::string::npos)
        << error;
    EXPECT_FALSE(db.InTransaction());
    db.Disconnect();
    EXPECT_EQ(FileBytes(path), before);
}

// An older dictionary whose upgrade outgrows the page cache: the index of T
// takes some megabytes, and the file keeps free pages (of a dropped table)
// that the rebuilt index would reuse.
const char* const kLargeOlderDictionary =
    "CREATE TABLE T (Code char(60), Amount integer);"
    "CREATE UNIQUE INDEX T_Code ON T (Code);"
    "CREATE TABLE Scratch (Bytes blob);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000)"
    " INSERT INTO T SELECT printf('%060d', i), i FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)"
    " INSERT INTO Scratch SELECT randomblob(4000) FROM n;"
    "DROP TABLE Scratch;";

TEST_F(CharacterColumnTest, ReadingALargeOlderDictionaryLeavesEveryByteOfTheFile)
{
    RawSql(path, kLargeOlderDictionary);
    const std::string before = FileBytes(path);

    EXPECT_EQ(Column(db, {"Select Amount From T Where Code = '" + std::string(59, '0') + "7   '"}, "Amount"),
              std::vector<std::string>{"7"});
    db.Disconnect();

    EXPECT_TRUE(FileBytes(path) == before) << "the file changed";
}

// A full disk met while the upgrade is under way is the engine's own error,
// not a verdict on the values, and the upgrade succeeds once there is room.
TEST_F(CharacterColumnTest, AFullDiskDuringTheUpgradeIsReportedAsSuch)
{
    RawSql(path, kParentAndChild);
    FaultyDisk& disk = FaultyDisk::Installed();
    int failures = 0;
    for (int failAt = 1;; ++failAt) {
        disk.Arm({failAt, DiskFault::Full, true, false});
        const std::string error = ErrorOf([&] { db.BeginTransaction(); });
        const bool fired = disk.Fired();
        disk.Disarm();
        if (!fired) break;
        ++failures;
        EXPECT_EQ(error, "database or disk is full") << "write " << failAt;
        EXPECT_FALSE(db.InTransaction());
    }
    EXPECT_GT(failures, 0) << "the upgrade writes nothing before its commit";
    db.Commit();
    db.Disconnect();
    EXPECT_NE(Column(db, {"Select sql From sqlite_master Where name = 'PAT'"}, "sql")[0].find("COLLATE RTRIM"),
              std::string::npos);
}

}  // namespace
