/*
 * Holds the repair passes as data and runs them through the database layer, on the local engine or
 * on the server. Every pass is a list of SQL statements that insert the missing parents of
 * existing rows in one go. The engine is determined once from the connect path; each statement is
 * then worded for it, given its stamp and run inside its pass's transaction, and counted rows are
 * added to the pass's line. The passes run in list order, and later ones read what earlier ones
 * inserted.
 */
#include "bench/SetBasedRepair.h"

#include "bench/ServerSetBasedRepair.h"
#include "db/postgres/RemoteServer.h"

#include "db/ColumnSwitchStatement.h"
#include "db/DbTransaction.h"
#include "db/DbValue.h"
#include "db/TDbConnection.h"
#include "db/TDbQuery.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// The placeholder carriers of one carrier column; INSERT ... SELECT sees the
// carriers the previous column's statement inserted, as the run's searches do.
std::vector<std::string> AddCarriers(const std::string& column)
{
    return {
        "Insert Into MWINS (\"Code\", \"Name\", \"Type\", \"Procedure Code Set\", \"Diagnosis Code Set\", "
        "InActive, Complimentary_Crossover, SendOrderingProvider, SendPracticeTaxonomy, "
        "\"Delay Secondary Billing\", \"Default Billing Method\", \"Default Billing Method 2\", "
        "\"Default Billing Method 3\", \"EMC Max Transactions\")",
        "Select Distinct \"" + column +
            "\", 'Orphaned Insurance', 'Other', '1', '2', True, False, False, False, "
            "False, 'Paper', 'Paper', 'Paper', 0",
        "From MWCAS",
        "Where \"" + column + "\" <> '' and \"" + column + "\" not in (Select \"Code\" From MWINS)",
    };
}

}  // namespace

// The list is built on first use and stays in place, so callers may keep the reference and rely on
// the indexes. Each pass starts with its index in LineCounts; -1 marks a pass that has none and
// therefore must not contain a counted statement.
const std::vector<SetPass>& SetBasedPasses()
{
    // After its lines, a statement gives counted, stamp and skipRefused in that order; what is
    // left out keeps its default. The case and claim inserts write explicit numbers, so their
    // column is switched to Integer before and back to Autoinc after. Cases come before claims
    // because the claim insert takes its carriers from MWCAS; a placeholder case has none, and
    // coalesce turns the NULL into an empty text. Transactions with claim number 0 get no claim.
    static const std::vector<SetPass> passes = {
        {0,
         {
             {ColumnSwitchLines("MWCAS", "Case Number", SwitchTo::Integer)},
             {{"Insert Into MWCAS (\"Chart Number\", \"Case Number\", \"Description\", \"Guarantor\", "
               "\"Print Patient Statements\", \"Case Closed\", \"Cash Case\")",
               "Select Distinct \"Chart Number\", \"Case Number\", 'Lost Case', \"Chart Number\", True, False, False",
               "From MWTRN", "Where \"Case Number\" not in (Select \"Case Number\" From MWCAS)"},
              true},
             {ColumnSwitchLines("MWCAS", "Case Number", SwitchTo::Autoinc)},
         }},
        {-1,
         {
             {{"Insert Into MWPAT (\"Chart Number\", \"Last Name\", \"First Name\", \"EntityType\")",
               "Select Distinct \"Chart Number\", 'Chart', 'Lost', 0", "From MWTRN",
               "Where \"Chart Number\" not in (Select \"Chart Number\" From MWPAT)"}},
             {{"Insert Into MWPAT (\"Chart Number\", \"Last Name\", \"First Name\", \"EntityType\")",
               "Select Distinct \"Chart Number\", 'Chart', 'Lost', 0", "From MWCAS",
               "Where \"Chart Number\" not in (Select \"Chart Number\" From MWPAT)"}},
         }},
        // A code missing under several transaction types: the first type in
        // the search's order wins, the others are skipped.
        {1,
         {
             {{"Insert Into MWPRO (\"Code 1\", \"Code 2\", \"Code 3\", \"Inactive\", \"Description\", "
               "\"Type\", \"Approved\", \"Patient Only Responsible\", \"Taxable\", \"Purchased Service\")",
               "Select Distinct \"Procedure Code\", \"Procedure Code\", \"Procedure Code\", True, 'Lost Procedure', "
               "\"Transaction Type\", False, False, False, False",
               "From MWTRN", "Where \"Procedure Code\" not in (Select \"Code 1\" From MWPRO)"},
              true,
              Stamp::None,
              true},
         }},
        {2,
         {
             {ColumnSwitchLines("MWCLA", "Claim Number", SwitchTo::Integer)},
             // NOLINTBEGIN(bugprone-suspicious-missing-comma): long lines written in parts
             {{"Insert Into MWCLA (\"Chart Number\", \"Claim Number\", \"Case Number\", \"Claim Status 1\", "
               "\"Claim Status 2\", \"Claim Status 3\", \"Date Created\", \"Insurance Carrier 1\", "
               "\"Insurance Carrier 2\", \"Insurance Carrier 3\")",
               "Select t.\"Chart Number\", t.\"Claim Number\", t.\"Case Number\", '0', '0', '0', :stamp,",
               " coalesce(c.\"Insurance Carrier #1\", ''), coalesce(c.\"Insurance Carrier #2\", ''), "
               "coalesce(c.\"Insurance Carrier #3\", '')",
               "From (Select Distinct \"Chart Number\", \"Case Number\", \"Claim Number\" From MWTRN",
               "      Where \"Claim Number\" > 0 and \"Claim Number\" not in (Select \"Claim Number\" From MWCLA)) t",
               "Left Join MWCAS c On c.\"Case Number\" = t.\"Case Number\"", "Order By t.\"Claim Number\""},
              true,
              Stamp::Today},
             // NOLINTEND(bugprone-suspicious-missing-comma)
             {ColumnSwitchLines("MWCLA", "Claim Number", SwitchTo::Autoinc)},
         }},
        {3,
         {
             {AddCarriers("Insurance Carrier #1"), true},
             {AddCarriers("Insurance Carrier #2"), true},
             {AddCarriers("Insurance Carrier #3"), true},
         }},
        {4,
         {
             {{"Insert Into MWPHY (\"Code\", \"Inactive\", \"Last Name\", \"First Name\", [Date Modified])",
               "Select Distinct \"Attending Provider\", False, 'Lost', 'Provider', :stamp", "From MWTRN",
               "Where \"Attending Provider\" not in (Select \"Code\" From MWPHY)"},
              true,
              Stamp::Now},
         }},
    };
    return passes;
}

std::vector<std::string> LocalSetLines(const SetStatement& statement)
{
    std::vector<std::string> lines = statement.lines;
    // The first line has to begin with "Insert": " Or Ignore" goes in after those six letters,
    // giving "Insert Or Ignore Into MWPRO". The counted flag changes nothing in the text here, as
    // the local engine is asked for the count afterwards.
    if (statement.skipRefused) lines.front().insert(std::string_view("Insert").size(), " Or Ignore");
    return lines;
}

namespace {

// changes() reports on the latest data change of this very connection, so it has to be read
// directly after the insert, before another statement runs. Rows skipped by Or Ignore are not
// included.
long long RowsInserted(TDbConnection& connection)
{
    TDbQuery changes("changes", connection, {"Select changes() As n"});
    changes.Open();
    return changes.FieldAsInteger("n");
}

// Runs one statement on the connection's engine; returns the rows it
// inserted when it is counted.
long long RunStatement(TDbConnection& connection, const SetStatement& statement, bool onServer)
{
    TDbQuery query("setBased", connection, onServer ? ServerSetLines(statement) : LocalSetLines(statement));
    // Set only for statements that contain :stamp. Today carries the date of the run, Now the
    // moment this statement is prepared.
    if (statement.stamp != Stamp::None)
        query.SetParam("stamp", statement.stamp == Stamp::Today ? DbDateTime::today() : DbDateTime::now());
    // On the server the count is part of the statement's own result, so it is read there and
    // changes() is not used.
    if (onServer) return RunServerSetStatement(query, statement);
    query.ExecSQL();
    return statement.counted ? RowsInserted(connection) : 0;
}

}  // namespace

LineCounts RunSetBasedRepair(TDbConnection& connection)
{
    const bool onServer = NamesServerDictionary(connection.ConnectPath());
    LineCounts counts{};
    for (const SetPass& pass : SetBasedPasses()) {
        // One transaction per pass: Commit is reached only when all its statements have succeeded,
        // and an exception ends the whole repair with the earlier passes already committed.
        DbTransaction transaction(connection);
        for (const SetStatement& statement : pass.statements) {
            const long long rows = RunStatement(connection, statement, onServer);
            // The test also protects the index, since the patients' pass has line -1. The three
            // carrier statements add up in the same line.
            if (statement.counted) counts[static_cast<std::size_t>(pass.line)] += rows;
        }
        transaction.Commit();
    }
    return counts;
}
