// Character columns ignore trailing blanks wherever values are compared, in
// dictionaries made now and in dictionaries made before the engine declared
// it; the latter are upgraded inside the first write transaction only.
#include "tests/db/DbFixture.h"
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

}  // namespace
