/*
 * Checks what the repair passes need from a practice's tables: numbers given out by the engine,
 * keys that refuse a second use, and column types that let a placeholder match the value that was
 * missing. The central test stores orphans, sees each search find one, inserts the placeholders
 * with the passes' own statements and sees each search come back empty. Explicit case and claim
 * numbers are written between two alter statements, and that order has to be kept. Each test has
 * its own data, so none depends on another.
 */
#include "db/AsciiText.h"
#include "db/ColumnSwitchStatement.h"
#include "db/DbError.h"
#include "db/TDbQuery.h"
#include "practice/PracticeList.h"
#include "tests/demo/RepairStatements.h"
#include "tests/support/PracticeFixture.h"

#include <gtest/gtest.h>

namespace {

struct Column {
    const char* table;
    const char* column;
};

// Counts the rows a search returns; the statement's name becomes the query's name, so an error
// from the engine tells which search it was.
int RowCount(TDbConnection& connection, const NamedStatement& statement)
{
    TDbQuery query(statement.name, connection, statement.lines);
    query.Open();
    return query.RecordCount();
}

TEST(PracticeSchemaTest, NumberColumnsAreNumberedByTheEngine)
{
    PracticeFixture practice;
    for (const Column& c :
         {Column{"MWCAS", "Case Number"}, Column{"MWCLA", "Claim Number"}, Column{"MWTRN", "Entry Number"}}) {
        EXPECT_EQ(AsciiLower(practice.Connection().ColumnType(c.table, c.column)), "autoinc") << c.table;
        // The same chart goes in twice, so the number is the only named column in which the two
        // rows can differ. In a new practice the engine must give 1 and then 2.
        practice.Exec(std::string("Insert Into ") + c.table + " (\"Chart Number\") Values ('AAAAA000')");
        practice.Exec(std::string("Insert Into ") + c.table + " (\"Chart Number\") Values ('AAAAA000')");
        EXPECT_EQ(practice.Select(std::string("Select \"") + c.column + "\" From " + c.table + " Order By 1"),
                  (Rows{{"1"}, {"2"}}))
            << c.table;
    }
}

TEST(PracticeSchemaTest, EveryKeyIsUniqueAndParentCodesAreNeverNull)
{
    PracticeFixture practice;
    // Done before the key checks, which write the number 7 themselves instead of leaving it to the
    // engine.
    for (const Column& c :
         {Column{"MWCAS", "Case Number"}, Column{"MWCLA", "Claim Number"}, Column{"MWTRN", "Entry Number"}})
        TDbQuery("SwitchColumn", practice.Connection(), ColumnSwitchLines(c.table, c.column, SwitchTo::Integer))
            .ExecSQL();

    const Column keys[] = {{"MWPAT", "Chart Number"}, {"MWPRO", "Code 1"},      {"MWINS", "Code"},
                           {"MWPHY", "Code"},         {"MWCAS", "Case Number"}, {"MWCLA", "Claim Number"},
                           {"MWTRN", "Entry Number"}};
    for (const Column& key : keys) {
        // The first insert stands outside EXPECT_THROW because it has to succeed; only the repeat
        // may fail. The value 7 serves the text codes and the numbers alike.
        practice.Insert(key.table, {{key.column, 7}});
        EXPECT_THROW(practice.Insert(key.table, {{key.column, 7}}), DbError) << key.table << "." << key.column;
    }
    // Picks the four code keys by their place in the list above, so reordering keys changes what
    // is tested here.
    for (const Column& parent : {keys[0], keys[1], keys[2], keys[3]})
        EXPECT_THROW(practice.Insert(parent.table, {{parent.column, nullptr}}), DbError) << parent.table;
}

// The passes fill every parameter as text (dates as date-and-times), and
// compare codes and numbers across tables: the column types must make a
// placeholder inserted that way match what the search was looking for, or
// every run would find the same orphans again.
TEST(PracticeSchemaTest, PlaceholdersInsertedAsThePassesDoSatisfyTheSearches)
{
    PracticeFixture practice;
    // This one transaction lacks its chart, case, procedure, provider and claim. The case below
    // adds a chart no transaction uses and three different carriers. It gets its number from the
    // engine, which starts at 1, so case 12 stays missing.
    practice.Insert("MWTRN", {{"Chart Number", "LOSTC000"},
                              {"Case Number", 12},
                              {"Procedure Code", "99999"},
                              {"Transaction Type", "A"},
                              {"Attending Provider", "ZZZ"},
                              {"Claim Number", 34}});
    practice.Insert("MWCAS", {{"Chart Number", "ONLYC000"},
                              {"Insurance Carrier #1", "INS1"},
                              {"Insurance Carrier #2", "INS2"},
                              {"Insurance Carrier #3", "INS3"}});
    TDbConnection& connection = practice.Connection();
    for (const NamedStatement& search : kOrphanSearches) EXPECT_EQ(RowCount(connection, search), 1) << search.name;

    TDbQuery alter("qryAlter", connection);
    alter.SetSql(kAlterCaseNumber1);
    alter.ExecSQL();
    TDbQuery addCase("qryAddCase", connection, kAddCase);
    addCase.SetParam("chart", "LOSTC000");
    // The number is passed as text; the column has to turn it into the number 12, or the search
    // would not match it with the transaction's case.
    addCase.SetParam("cas", "12");
    addCase.ExecSQL();
    alter.SetSql(kAlterCaseNumber2);
    alter.ExecSQL();

    TDbQuery addChart("qryAddChart", connection, kAddChart);
    addChart.DeclareParam("chart", DbParamType::Text);
    // The prepared query runs once for each chart: the transaction's, and the one only the case
    // names.
    for (const char* chart : {"LOSTC000", "ONLYC000"}) {
        addChart.SetParam("chart", chart);
        addChart.ExecSQL();
    }
    TDbQuery addProc("qryAddProc", connection, kAddProc);
    addProc.SetParam("cod", "99999");
    addProc.SetParam("typ", "A");
    addProc.ExecSQL();
    TDbQuery addIns("qryAddIns", connection, kAddIns);
    for (const char* carrier : {"INS1", "INS2", "INS3"}) {
        addIns.SetParam("cod", carrier);
        addIns.ExecSQL();
    }
    TDbQuery addProv("qryAddProv", connection, kAddProv);
    addProv.DeclareParam("dat", DbParamType::DateTime);
    addProv.SetParam("cod", "ZZZ");
    addProv.SetParam("dat", DbDateTime{2024, 2, 29, 13, 5, 9});
    addProv.ExecSQL();

    alter.SetSql(kAlterClaimNumber1);
    alter.ExecSQL();
    // Can only run after the placeholder case is in, since that is the row it reads. The
    // placeholder has no carriers, so the claim below gets empty texts, as the check on MWCLA
    // expects.
    TDbQuery lookUp("qryCase", connection, kCase);
    lookUp.SetParam("cas", std::int32_t{12});
    lookUp.Open();
    TDbQuery addClaim("qryAddClaim", connection, kAddClaim);
    addClaim.SetParam("chart", "LOSTC000");
    addClaim.SetParam("clm", "34");
    addClaim.SetParam("cas", "12");
    // No time is given, so the stored value ends in 00:00:00, whereas the provider's 13, 5, 9 is
    // stored as 13:05:09.
    addClaim.SetParam("cdat", DbDateTime{2024, 3, 1});
    addClaim.SetParam("ins1", lookUp.FieldAsText("Insurance Carrier #1"));
    addClaim.SetParam("ins2", lookUp.FieldAsText("Insurance Carrier #2"));
    addClaim.SetParam("ins3", lookUp.FieldAsText("Insurance Carrier #3"));
    addClaim.ExecSQL();
    alter.SetSql(kAlterClaimNumber2);
    alter.ExecSQL();

    // Checked after all the inserts, because placeholders need parents too: the new case and claim
    // both name chart LOSTC000.
    for (const NamedStatement& search : kOrphanSearches) EXPECT_EQ(RowCount(connection, search), 0) << search.name;
    EXPECT_EQ(practice.Select("Select \"Date Modified\" From MWPHY"), (Rows{{"2024-02-29 13:05:09"}}));
    EXPECT_EQ(practice.Select("Select \"Insurance Carrier 1\", \"Date Created\" From MWCLA"),
              (Rows{{"", "2024-03-01 00:00:00"}}));
    EXPECT_EQ(practice.Select("Select \"Inactive\", \"Approved\", \"Type\" From MWPRO"), (Rows{{"1", "0", "A"}}));
    EXPECT_EQ(practice.Select("Select InActive, \"EMC Max Transactions\" From MWINS Where Code = 'INS2'"),
              (Rows{{"1", "0"}}));
}

TEST(PracticeSchemaTest, PracticeListShowsEveryColumnWithItsWidth)
{
    TempDir root;
    // The names are given in reverse order, so Alpha Clinic coming first shows that the list is
    // sorted. Its path must come back unchanged, final backslash included.
    CreateRootDataDirectory(root.path().string(), {{"Zeta Clinic", "/data/zeta"}, {"Alpha Clinic", "d:\\data\\a\\"}});
    TDbConnection connection("DbConnectionRootDataPath");
    connection.SetConnectPath(root.path().string());
    TDbQuery list("MWDBLIST", connection, kPracticeListStatement);
    list.Open();
    ASSERT_EQ(list.RecordCount(), 2);
    EXPECT_EQ(list.FieldAsText("Dataset Name"), "Alpha Clinic");
    EXPECT_EQ(list.FieldAsText("Data Path"), "d:\\data\\a\\");
    EXPECT_GE(list.FieldCount(), 3);
    for (int column = 0; column < list.FieldCount(); ++column)
        EXPECT_GT(list.FieldDisplayWidth(column), 0) << list.FieldName(column);
}

}  // namespace
