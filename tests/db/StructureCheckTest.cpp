// The structure check of a data dictionary: a page torn in any table or
// index of a practice is found and put down to that table or index, as are
// a torn header and a file cut short; a whole file has no findings; the
// check changes nothing, runs while the connection works, and a statement
// that meets the damage says it is damage.
#include "db/DbError.h"
#include "db/TDbConnection.h"
#include "db/TDbQuery.h"
#include "demo/DemoPractice.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TornPages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

// The part by name in test messages.
void PrintTo(DbDamagedPart part, std::ostream* out)
{
    const char* names[] = {"Table", "Index", "Header", "Schema", "FreePages", "File", "Sequence"};
    *out << names[static_cast<int>(part)];
}

namespace {

const int kTransactions = 3000;

// A demo practice made once; each test works on a copy of its file.
const std::string& PracticeBytes()
{
    static const std::string bytes = [] {
        TempDir dir;
        CreateDemoPractice(dir.file("MWDDF.ADD"), kTransactions, 5);
        return FileBytes(dir.file("MWDDF.ADD"));
    }();
    return bytes;
}

class StructureCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(path, std::ios::binary) << PracticeBytes();
        connection.SetConnectPath(path);
    }

    TempDir dir;
    std::string path = dir.file("MWDDF.ADD");
    TDbConnection connection{"datapath"};
};

TEST_F(StructureCheck, FindsNothingInAWholeFileAndTellsHowLongItTook)
{
    auto check = connection.StartStructureCheck(DbCheckDepth::Quick);
    EXPECT_TRUE(check->Answer().empty());
    EXPECT_GE(check->Seconds(), 0.0);
    EXPECT_TRUE(connection.CheckStructure(DbCheckDepth::Thorough).empty());
}

// The parts a torn page is put down to: every table and index of a practice.
struct TornTree {
    const char* tree;
    DbDamagedPart part;
    const char* table;
    const char* index;
};

void PrintTo(const TornTree& torn, std::ostream* out) { *out << torn.tree; }

class TornTreeCheck : public StructureCheck, public ::testing::WithParamInterface<TornTree> {};

TEST_P(TornTreeCheck, NamesTheTableOrIndexOfTheTornPageWithTheEnginesFindings)
{
    const TornTree& torn = GetParam();
    TearTree(path, torn.tree);
    const std::string before = FileBytes(path);

    const std::vector<DbDamage> damage = connection.CheckStructure();

    ASSERT_FALSE(damage.empty());
    EXPECT_EQ(damage.front().part, torn.part);
    EXPECT_EQ(damage.front().table, torn.table);
    EXPECT_EQ(damage.front().index, torn.index);
    ASSERT_FALSE(damage.front().findings.empty());
    EXPECT_NE(damage.front().findings.front().find(std::to_string(PageOfTree(path, torn.tree))), std::string::npos)
        << damage.front().findings.front();
    EXPECT_EQ(FileBytes(path), before);
}

INSTANTIATE_TEST_SUITE_P(
    EveryTableAndIndex, TornTreeCheck,
    ::testing::Values(TornTree{"MWTRN", DbDamagedPart::Table, "MWTRN", ""},
                      TornTree{"MWTRN_EntryNumber", DbDamagedPart::Index, "MWTRN", "MWTRN_EntryNumber"},
                      TornTree{"MWTRN_ProcedureCode", DbDamagedPart::Index, "MWTRN", "MWTRN_ProcedureCode"},
                      TornTree{"MWCAS", DbDamagedPart::Table, "MWCAS", ""},
                      TornTree{"MWCAS_CaseNumber", DbDamagedPart::Index, "MWCAS", "MWCAS_CaseNumber"},
                      TornTree{"MWPAT", DbDamagedPart::Table, "MWPAT", ""},
                      TornTree{"MWCLA_ClaimNumber", DbDamagedPart::Index, "MWCLA", "MWCLA_ClaimNumber"},
                      TornTree{"MWPHY", DbDamagedPart::Table, "MWPHY", ""}),
    [](const ::testing::TestParamInfo<TornTree>& info) { return std::string(info.param.tree); });

// What the check finds in a file no session can be opened on: one damaged
// part, with the engine's error as its one finding.
void ExpectOnlyDamage(TDbConnection& connection, DbDamagedPart part, const std::string& finding)
{
    const std::vector<DbDamage> damage = connection.CheckStructure();
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage.front().part, part);
    EXPECT_EQ(damage.front().findings, std::vector<std::string>{finding});
}

TEST_F(StructureCheck, FindsATornPageOfTheFilesListOfTablesAndIndexes)
{
    TearTree(path, "sqlite_schema");
    ExpectOnlyDamage(connection, DbDamagedPart::Schema, "database disk image is malformed");
}

TEST_F(StructureCheck, FindsATornHeaderThoughNoSessionCanBeOpenedOnTheFile)
{
    TearHeader(path);
    ExpectOnlyDamage(connection, DbDamagedPart::Header, "file is not a database");
}

TEST_F(StructureCheck, FindsAFileCutShortAndSaysHowShort)
{
    CutFileShort(path);
    const std::vector<DbDamage> damage = connection.CheckStructure();
    ASSERT_FALSE(damage.empty());
    EXPECT_EQ(damage.front().part, DbDamagedPart::File);
    EXPECT_NE(damage.front().findings.front().find("but its header says"), std::string::npos)
        << damage.front().findings.front();
}

TEST_F(StructureCheck, RunsBesideAWriteTransactionAndSeesOnlyWhatIsCommitted)
{
    TearTree(path, "MWINS");
    connection.BeginRehearsal();
    TDbQuery("insert", connection, {"Insert Into MWPHY (\"Code\") Values ('NEWDR9')"}).ExecSQL();
    auto check = connection.StartStructureCheck();
    const std::vector<DbDamage> damage = check->Answer();
    connection.Rollback();
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage.front().table, "MWINS");
}

TEST_F(StructureCheck, AStatementThatMeetsTheDamageFailsWithAnErrorOfTheKindDamage)
{
    TearTree(path, "MWTRN_ProcedureCode");
    TDbQuery search("qryOrphanProc", connection,
                    {"Select Distinct \"Procedure Code\" From MWTRN Where \"Procedure Code\" not in "
                     "(Select \"Code 1\" From MWPRO)"});
    try {
        search.Open();
        FAIL() << "the search read the torn page without an error";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbErrorKind::Damage) << error.what();
        EXPECT_STREQ(error.what(), "qryOrphanProc: database disk image is malformed");
    }
}

}  // namespace
