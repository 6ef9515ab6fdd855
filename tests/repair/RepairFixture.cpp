/*
 * Builds practices with chosen faults and runs the repair on them for the tests in this folder.
 * The row helpers write through the practice's own connection, switching an Autoinc column to
 * plain integers where a row brings its number. Two others loosen or tighten a table's rules, each
 * with one way for the local engine and one for the server. RunRepair then opens a separate
 * connection to the same dictionary and hands back what the front end recorded, which
 * SortedPlaceholders puts into a comparable form.
 */
#include "tests/repair/RepairFixture.h"

#include "db/AsciiText.h"
#include "db/ColumnSwitchStatement.h"
#include "db/TDbQuery.h"
#include "practice/PracticeLogin.h"
#include "tests/support/TestCluster.h"

#include <algorithm>
#include <regex>

void PracticeDatabase::InsertNumbered(const std::string& table, const std::string& column, const ColumnValues& values)
{
    // The column takes a given number while it is a plain integer. The switch back must follow the
    // insert, since the repair and later inserts expect to find an Autoinc column.
    TDbQuery("SwitchColumn", Connection(), ColumnSwitchLines(table, column, SwitchTo::Integer)).ExecSQL();
    Insert(table, values);
    TDbQuery("SwitchColumn", Connection(), ColumnSwitchLines(table, column, SwitchTo::Autoinc)).ExecSQL();
}

void PracticeDatabase::DropNotNull(const std::string& table)
{
    if (Engine() == PracticeEngine::Server) {
        const std::string name = AsciiLower(table);
        ExecNative("Do $$ Declare c text; Begin For c In Select column_name From information_schema.columns "
                   "Where table_name = '" +
                   name +
                   "' And is_nullable = 'NO' And is_identity = 'NO' Loop "
                   "Execute format('Alter Table " +
                   name + " Alter Column %I Drop Not Null', c); End Loop; End $$");
        return;
    }
    // On the local engine the table is built again from its stored definitions. They are read
    // before the drop, which removes them. Indexes that SQLite makes by itself have no sql and are
    // passed over, and the table sorts first because its indexes and triggers need it.
    const Rows definitions = Select("Select sql From sqlite_master Where tbl_name = '" + table +
                                    "' And sql Is Not Null "
                                    "Order By type = 'table' Desc");
    // The rows go with the table, so this has to be called before any are added.
    Exec("Drop Table " + table);
    // Takes the blanks before the words as well: "Name text NOT NULL" becomes "Name text".
    const std::regex notNull(R"(\s+not\s+null\b)", std::regex::icase);
    for (const auto& definition : definitions) Exec(std::regex_replace(definition[0], notNull, ""));
}

void PracticeDatabase::RefuseInsertsWhere(const std::string& table, const std::string& condition)
{
    // The condition goes into the trigger as it stands, so it names the new row's columns through
    // NEW on both engines. The trigger's name is fixed and SQLite keeps such names unique in a
    // database, so a local practice can take one refusal.
    if (Engine() == PracticeEngine::Local) {
        ExecNative("Create Trigger Refuse Before Insert On " + table + " When " + condition +
                   " Begin Select Raise(Abort, 'refused'); End");
        return;
    }
    // The error code makes the refusal look like a broken check constraint. Return NEW lets other
    // rows through; a null there would drop them silently.
    ExecNative("Create Function refuse_" + table + "() Returns trigger Language plpgsql As $$ Begin If " + condition +
               " Then Raise Exception 'refused' Using Errcode = 'check_violation'; End If; Return NEW; End $$");
    ExecNative("Create Trigger refuse Before Insert On " + table + " For Each Row Execute Function refuse_" + table +
               "()");
}

void PracticeDatabase::AddCase(int number, const std::string& chart, const std::string& carrier1,
                               const std::string& carrier2, const std::string& carrier3)
{
    InsertNumbered("MWCAS", "Case Number",
                   {{"Case Number", number},
                    {"Chart Number", chart},
                    {"Insurance Carrier #1", carrier1},
                    {"Insurance Carrier #2", carrier2},
                    {"Insurance Carrier #3", carrier3}});
}

void PracticeDatabase::AddClaim(int number, const std::string& chart, int caseNumber)
{
    InsertNumbered("MWCLA", "Claim Number",
                   {{"Claim Number", number}, {"Chart Number", chart}, {"Case Number", caseNumber}});
}

void PracticeDatabase::AddTransaction(const std::string& chart, int caseNumber, const std::string& procedure,
                                      const std::string& type, const std::string& provider, int claim)
{
    // The case and claim numbers are ordinary values in this table, so no switch is needed, and
    // they may name parents that do not exist.
    Insert("MWTRN", {{"Chart Number", chart},
                     {"Case Number", caseNumber},
                     {"Procedure Code", procedure},
                     {"Transaction Type", type},
                     {"Attending Provider", provider},
                     {"Claim Number", claim}});
}

void AddOrphansOfEveryKind(PracticeDatabase& practice)
{
    // Case 1 exists, but its chart AAA001 and its carrier GONE do not.
    practice.AddCase(1, "AAA001", "GONE");
    practice.AddTransaction("AAA001", 1, "LOST1", "A", "NEWDR", 50);
    // The same row twice: the repair must make one placeholder for each missing parent and count
    // both rows.
    practice.AddTransaction("AAA001", 1, "LOST1", "A", "NEWDR", 50);
    practice.AddTransaction("NOCHART", 8, "99213", "A", "NEWDR", 0);
    // Claim 60 exists and names the same missing chart and case as the transaction above, so each
    // of those is missed from two tables.
    practice.AddClaim(60, "NOCHART", 8);
    practice.Connection().Disconnect();
}

std::string EngineName(const ::testing::TestParamInfo<PracticeEngine>& info)
{
    // GoogleTest puts this into the test's name, where letters, digits and underscores are
    // allowed.
    return info.param == PracticeEngine::Local ? "Local" : "Server";
}

void SetUpPracticeConnection(TDbConnection& connection, const std::string& dictionaryPath)
{
    SetUpPracticeLogin(connection);
    connection.SetPassword(TestDictionaryPassword());
    connection.SetConnectPath(dictionaryPath);
}

RecordingFrontEnd RunRepair(const std::string& dictionaryPath, std::set<RepairStep> ticked, RepairMode mode)
{
    TDbConnection datapath("datapath");
    SetUpPracticeConnection(datapath, dictionaryPath);
    RepairRun run(datapath);
    RecordingFrontEnd frontEnd(std::move(ticked));
    // An error from the run passes through to the caller, and what the front end recorded up to
    // then is lost with it.
    run.Execute(frontEnd, mode);
    return frontEnd;
}

std::vector<std::vector<std::string>> SortedPlaceholders(const std::vector<Placeholder>& placeholders)
{
    std::vector<std::vector<std::string>> sorted;
    for (const Placeholder& placeholder : placeholders) {
        sorted.push_back(placeholder.keys);
        // The table goes in front of the keys: MWCAS with 8 and NOCHART becomes {"MWCAS", "8",
        // "NOCHART"}. Keys sort as text, so "10" comes before "8".
        sorted.back().insert(sorted.back().begin(), placeholder.table);
    }
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
