/*
 * Runs a pass as a loop over its search: each row that names a parent goes to the handler, whose
 * answer decides the count. Progress is kept apart from that count, and whether the front end
 * shows it is asked once, before the search opens. The variant for writable numbers wraps the same
 * loop and hands on its count.
 */
#include "repair/PassShape.h"

#include "db/TDbConnection.h"
#include "db/TDbQuery.h"
#include "repair/ParentKeyCheck.h"

namespace {

// NULL is tested first, for both kinds; blank text then matters only for a number. A key of two
// blanks is passed over as a Number but reaches the handler as a Code.
bool NamesNoParent(const PassSearch& pass, const TDbQuery& row)
{
    if (row.FieldIsNull(pass.keyColumn)) return true;
    return pass.kind == KeyKind::Number && HoldsNoValue(row.FieldAsText(pass.keyColumn));
}

}  // namespace

int RunPass(RepairStep step, const PassSearch& pass, RepairFrontEnd& frontEnd, const RowHandler& handleRow)
{
    TDbQuery& search = pass.query;
    const bool showsProgress = frontEnd.ShowsProgress();
    PassProgress progress{step, true};
    if (showsProgress) frontEnd.PassProgressed(progress);
    int count = 0;
    search.Open();
    if (search.RecordCount() >= 1) {
        progress = {step, false, 0, static_cast<std::size_t>(search.RecordCount())};
        search.First();
        while (!search.Eof()) {
            if (!NamesNoParent(pass, search) && handleRow(search)) ++count;
            search.Next();
            frontEnd.ProcessPendingMessages();
            if (showsProgress) {
                // Advances for rows passed over too: with 5 rows of which 2 name no parent, done
                // ends at 5 while the count returned is at most 3.
                ++progress.done;
                frontEnd.PassProgressed(progress);
            }
        }
    }
    search.Close();
    return count;
}

int RunWithNumbersWritable(RepairStep step, TDbQuery& toInteger, const PassSearch& search, TDbQuery& toAutoinc,
                           RepairFrontEnd& frontEnd, const RowHandler& handleRow)
{
    toInteger.ExecSQL();
    const int count = RunPass(step, search, frontEnd, handleRow);
    search.query.Connection().Disconnect();
    search.query.Close();
    toAutoinc.ExecSQL();
    return count;
}

void ReportPlaceholder(RepairFrontEnd& frontEnd, std::string_view table, std::initializer_list<std::string_view> keys)
{
    if (!frontEnd.ListsPlaceholders()) return;
    frontEnd.PlaceholderInserted({std::string(table), std::vector<std::string>(keys.begin(), keys.end())});
}
