// An Autoinc column that holds its largest number, 2147483647. A run that
// writes a placeholder numbered so switches the column back to Autoinc and
// succeeds, the next run succeeds too, and only an insert that needs a number
// beyond it fails, with a message naming the table and the column.
#include "tests/repair/RepairFixture.h"

#include "db/AutoincLimit.h"
#include "db/DbTransaction.h"

#include <gtest/gtest.h>

namespace {

class LargestNumber : public BothEngines {};
RUN_ON_BOTH_ENGINES(LargestNumber);

struct AutoincColumn {
    const char* table;
    const char* column;
    const char* numberedInsert;  // leaves the column to the engine
};

const AutoincColumn kColumns[] = {
    {"MWCAS", "Case Number", "Insert Into MWCAS (\"Chart Number\") Values ('BBB002')"},
    {"MWCLA", "Claim Number", "Insert Into MWCLA (\"Chart Number\") Values ('BBB002')"},
};

// The error the statement ends with; empty when it succeeds.
std::string ErrorOf(PracticeDatabase& practice, const std::string& sql)
{
    try {
        practice.Exec(sql);
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

std::string Largest(PracticeDatabase& practice, const AutoincColumn& c)
{
    return practice.Select(std::string("Select max(\"") + c.column + "\") From " + c.table).at(0).at(0);
}

TEST_P(LargestNumber, PlaceholdersNumberedLargestLeaveAPracticeTheNextRunAccepts)
{
    PracticeDatabase practice(GetParam());
    practice.AddTransaction("AAA001", kLargestAutoincNumber, "99213", "A", "DOC", kLargestAutoincNumber);

    RecordingFrontEnd first;
    RecordingFrontEnd second;
    ASSERT_NO_THROW(first = RunRepair(practice.DictionaryPath(), {RepairStep::Cases, RepairStep::Claims}));
    ASSERT_NO_THROW(second = RunRepair(practice.DictionaryPath(), {RepairStep::Cases, RepairStep::Claims}));

    EXPECT_EQ(first.lines.at(RepairStep::Cases), "1 orphaned cases and charts corrected.");
    EXPECT_EQ(first.lines.at(RepairStep::Claims), "1 orphaned claims corrected.");
    EXPECT_EQ(second.lines.at(RepairStep::Cases), "0 orphaned cases and charts corrected.");
    EXPECT_EQ(second.lines.at(RepairStep::Claims), "0 orphaned claims corrected.");
    for (const AutoincColumn& c : kColumns) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(practice.Connection().ColumnType(c.table, c.column), "Autoinc");
        const std::string error = ErrorOf(practice, c.numberedInsert);
        EXPECT_NE(error.find(AutoincUsedUpMessage(c.table, c.column)), std::string::npos) << error;
        EXPECT_EQ(practice.Select(std::string("Select count(*) From ") + c.table), (Rows{{"1"}}));
    }
}

TEST_P(LargestNumber, AColumnBelowItNumbersOneMoreRowThenRefusesTheNext)
{
    PracticeDatabase practice(GetParam());
    practice.AddCase(kLargestAutoincNumber - 1, "AAA001");
    practice.AddClaim(kLargestAutoincNumber - 1, "AAA001", 1);

    for (const AutoincColumn& c : kColumns) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(ErrorOf(practice, c.numberedInsert), "");
        EXPECT_EQ(Largest(practice, c), std::to_string(kLargestAutoincNumber));
        EXPECT_NE(ErrorOf(practice, c.numberedInsert).find(AutoincUsedUpMessage(c.table, c.column)), std::string::npos);
        EXPECT_EQ(practice.Select(std::string("Select count(*) From ") + c.table), (Rows{{"2"}}));
    }
    // Inside a transaction too, which goes on after the refusal.
    DbTransaction<TDbConnection> transaction(practice.Connection());
    for (const AutoincColumn& c : kColumns) {
        SCOPED_TRACE(c.table);
        EXPECT_NE(ErrorOf(practice, c.numberedInsert).find(AutoincUsedUpMessage(c.table, c.column)), std::string::npos);
        EXPECT_EQ(practice.Select(std::string("Select count(*) From ") + c.table), (Rows{{"2"}}));
    }
}

}  // namespace
