// The Autoinc column type and the column switch statement, as the repair
// passes use them on a practice's case and claim tables.
#include "db/ColumnSwitchStatement.h"
#include "tests/db/DbFixture.h"

namespace {

// The tests send statements through TDbQuery to a small MWCAS table and look at column types, case
// numbers and error texts. The two switch statements are built by ColumnSwitchLines and turn the
// case number column from Autoinc to integer, so that a chosen number can be inserted, and back
// again. Many checks close the link first, so that the answer comes from what is stored in the
// file and not from the open connection. A switch must keep rows and index, and a refused or
// rolled back one must leave no trace.
const std::vector<std::string> ToInteger = ColumnSwitchLines("MWCAS", "Case Number", SwitchTo::Integer);
const std::vector<std::string> ToAutoinc = ColumnSwitchLines("MWCAS", "Case Number", SwitchTo::Autoinc);
const std::vector<std::string> CaseNumbers = {"Select \"Case Number\" From MWCAS Order By 1"};
// The engine puts the name of the failing query in front, so the tests compare with "qryAddCase: "
// or "qryFix: " plus this text.
const std::string Refused = "Column \"Case Number\" of MWCAS is Autoinc: its values are assigned by the engine";

class AutoincTest : public DictionaryTest {
protected:
    // The base class goes first, since the statements below already use db. The two rows are
    // inserted without a number and become cases 1 and 2, the state from which each test starts.
    void SetUp() override
    {
        DictionaryTest::SetUp();
        Exec(db, {"Create Table MWCAS (\"Case Number\" Autoinc, \"Chart Number\" char(10) not null,",
                  " Description char(40))"});
        Exec(db, {"Create Unique Index CaseNumber On MWCAS (\"Case Number\")"});
        Exec(db, {"Insert Into MWCAS (\"Chart Number\") Values ('A'), ('B')"});
    }
    // The name matters to the tests of refusals, because it opens the error text.
    void run(const std::string& name, std::vector<std::string> lines)
    {
        TDbQuery query(name, db, std::move(lines));
        query.ExecSQL();
    }
    // Closes the link, so that what follows reads the file afresh.
    void reopen() { db.Disconnect(); }
    std::vector<std::string> caseNumbers() { return Column(db, CaseNumbers, "Case Number"); }
};

TEST_F(AutoincTest, NumbersInsertsAndRefusesExplicitValuesAcrossReopen)
{
    EXPECT_EQ(caseNumbers(), (std::vector<std::string>{"1", "2"}));
    reopen();
    EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), "Autoinc");
    // NULL counts as no value given, so the engine assigns the next number, 3, where an explicit 9
    // is refused below.
    run("qryAdd", {"Insert Into MWCAS (\"Chart Number\", \"Case Number\") Values ('C', NULL)"});
    EXPECT_EQ(caseNumbers(), (std::vector<std::string>{"1", "2", "3"}));

    EXPECT_EQ(
        ErrorOf([&] { run("qryAddCase", {"Insert Into MWCAS (\"Chart Number\", \"Case Number\") Values ('D', 9)"}); }),
        "qryAddCase: " + Refused);
    EXPECT_EQ(ErrorOf([&] { run("qryFix", {"Update MWCAS Set \"Case Number\" = 7 Where \"Chart Number\" = 'A'"}); }),
              "qryFix: " + Refused);
    // Only writing the case number itself is refused; other columns of the same row can be
    // updated.
    run("qryFix", {"Update MWCAS Set Description = 'ok' Where \"Chart Number\" = 'A'"});
    EXPECT_EQ(caseNumbers(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(AutoincTest, SwitchAsTheCasesPassSendsIt)
{
    // The order is that of a repair: switch to integer, insert the case with its own number,
    // switch back. While the column is Autoinc the insert in the middle would be refused.
    run("qryAlterCaseNumber1", ToInteger);
    reopen();
    // Table and column are found whatever the case of their letters.
    EXPECT_EQ(db.ColumnType("mwcas", "case number"), "integer");

    TDbQuery addCase("qryAddCase", db,
                     {"Insert Into MWCAS", " (\"Chart Number\", \"Case Number\", \"Description\")", "Values",
                      " (:chart, :cas, 'Lost Case')"});
    addCase.SetParam("chart", "Z");
    addCase.SetParam("cas", "100");  // a text, stored as the number it spells
    addCase.ExecSQL();
    EXPECT_EQ(Column(db, {"Select typeof(\"Case Number\") t From MWCAS Where \"Chart Number\" = 'Z'"}, "t"),
              std::vector<std::string>{"integer"});

    // The insert query still exists at this point; the link is closed before the second switch is
    // sent.
    db.Disconnect();
    run("qryAlterCaseNumber2", ToAutoinc);
    reopen();
    EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), "Autoinc");
    run("qryAdd", {"Insert Into MWCAS (\"Chart Number\") Values ('N')"});
    // Numbering goes on after the highest value present: with 100 inserted by hand, the next case
    // is 101, not 3.
    EXPECT_EQ(caseNumbers(), (std::vector<std::string>{"1", "2", "100", "101"}));
    // Exactly one index shows that the two switches neither dropped the unique index nor left a
    // second copy of it.
    EXPECT_EQ(Column(db, {"Select count(*) n From pragma_index_list('MWCAS')"}, "n"), std::vector<std::string>{"1"});
}

TEST_F(AutoincTest, SwitchForms)
{
    // The rows vary quotes, brackets, letter case, line breaks, a closing semicolon and a comment.
    // They run in order on one table, so each starts from the type the previous one left,
    // beginning with Autoinc.
    struct Case {
        std::vector<std::string> sql;
        const char* type;
    } cases[] = {
        {{"Alter Table MWCAS", "Alter Column \"Case Number\" \"Case Number\" integer"}, "integer"},
        {{"alter table mwcas alter column [case number] [CASE NUMBER] AUTOINC;"}, "Autoinc"},
        {{"ALTER TABLE \"MWCAS\"\r\n  ALTER   COLUMN [Case Number]\t\"Case Number\" Integer"}, "integer"},
        {{"Alter Table MWCAS", "Alter Column [Case Number] [Case Number] integer"},
         "integer"},  // same type: nothing to do
        {{"Alter Table MWCAS", "/* back */ Alter Column [Case Number] [Case Number] Autoinc"}, "Autoinc"},
    };
    for (const Case& c : cases) {
        run("qrySwitch", c.sql);
        EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), c.type) << c.sql[0];
    }
    EXPECT_EQ(caseNumbers(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(AutoincTest, SwitchRenamesAndKeepsRowsAndIndex)
{
    // Type and name change in one statement. The old name is then unknown, and the second switch
    // restores both.
    run("qrySwitch", {"Alter Table MWCAS", "Alter Column [Case Number] [Case No] integer"});
    EXPECT_EQ(Column(db, {"Select \"Case No\" From MWCAS Order By 1"}, "Case No"),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(ErrorOf([&] { caseNumbers(); }), "read: no such column: Case Number");
    run("qrySwitch", {"Alter Table MWCAS", "Alter Column [Case No] [Case Number] Autoinc"});
    reopen();
    run("qryAdd", {"Insert Into MWCAS (\"Chart Number\") Values ('C')"});
    EXPECT_EQ(caseNumbers(), (std::vector<std::string>{"1", "2", "3"}));
    // The index still has its own name after its column was renamed twice.
    EXPECT_EQ(Column(db, {"Select name From pragma_index_list('MWCAS')"}, "name"),
              std::vector<std::string>{"CaseNumber"});
}

TEST_F(AutoincTest, RefusedSwitchChangesNothing)
{
    // The rows cover a type that cannot be switched to, a column that cannot be switched, an
    // unknown column and table, a missing new name, and a new name already taken.
    struct Case {
        std::vector<std::string> sql;
        const char* error;
    } cases[] = {
        {{"Alter Table MWCAS", "Alter Column [Case Number] [Case No] char(10)"},
         "qrySwitch: Cannot change column \"Case Number\" of MWCAS from Autoinc to char(10): only integer and "
         "Autoinc columns switch into each other"},
        {{"Alter Table MWCAS", "Alter Column [Chart Number] [Chart Number] Autoinc"},
         "qrySwitch: Cannot change column \"Chart Number\" of MWCAS from char(10) to Autoinc: only integer and "
         "Autoinc columns switch into each other"},
        {{"Alter Table MWCAS", "Alter Column [Case] [Case] integer"}, "qrySwitch: no such column: Case"},
        {{"Alter Table MWNONE", "Alter Column [Case] [Case] integer"}, "qrySwitch: no such table: MWNONE"},
        {{"Alter Table MWCAS", "Alter Column [Case Number] integer"},
         "qrySwitch: Alter Column expects: Alter Table <table> Alter Column <old name> <new name> <type>"},
        {{"Alter Table MWCAS", "Alter Column [Case Number] [Description] integer"},
         "qrySwitch: error in table MWCAS after rename: duplicate column name: Description"},
    };
    // Since each statement is refused, all of them meet the same table. The last error is only
    // raised after the rename, so the unchanged table below also shows that the rename was undone.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { run("qrySwitch", c.sql); }), c.error);
    EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), "Autoinc");
    EXPECT_EQ(db.ColumnType("MWCAS", "Chart Number"), "char(10)");
    EXPECT_EQ(caseNumbers(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(AutoincTest, SwitchRollsBackWithItsTransaction)
{
    db.BeginTransaction();
    run("qryAlterCaseNumber1", ToInteger);
    run("qryAddCase", {"Insert Into MWCAS (\"Chart Number\", \"Case Number\") Values ('X', 50)"});
    // Disconnecting inside a transaction does not end it: case 50 is still there after the switch
    // back, and the rollback can still undo everything.
    db.Disconnect();
    run("qryAlterCaseNumber2", ToAutoinc);
    EXPECT_EQ(caseNumbers(), (std::vector<std::string>{"1", "2", "50"}));
    // Leaves the column as integer, so the Autoinc type found after the rollback can only come
    // from the rollback.
    run("qryAlterCaseNumber1", ToInteger);
    db.Rollback();

    reopen();
    EXPECT_EQ(db.ColumnType("MWCAS", "Case Number"), "Autoinc");
    EXPECT_EQ(caseNumbers(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(AutoincTest, ColumnDeclaredIntegerCanBecomeAutoinc)
{
    // This column was never Autoinc, so the switch cannot rely on traces of an earlier numbering.
    Exec(db, {"Create Table MWCLA (\"Claim Number\" integer, Note char(5))"});
    Exec(db, {"Insert Into MWCLA Values (40, 'a')"});
    run("qrySwitch", ColumnSwitchLines("MWCLA", "Claim Number", SwitchTo::Autoinc));
    Exec(db, {"Insert Into MWCLA (Note) Values ('b')"});
    // The existing 40 is kept and numbering starts above it, so the new row gets 41.
    EXPECT_EQ(Column(db, {"Select * From MWCLA Order By 1"}, "Claim Number"), (std::vector<std::string>{"40", "41"}));
    run("qrySwitch", ColumnSwitchLines("MWCLA", "Claim Number", SwitchTo::Integer));
    EXPECT_EQ(db.ColumnType("MWCLA", "Claim Number"), "integer");
}

}  // namespace
