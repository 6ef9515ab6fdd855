#include "repair/PassShape.h"

#include "db/TDbConnection.h"
#include "db/TDbQuery.h"

int RunPass(TDbQuery& search, RepairFrontEnd& frontEnd, const RowHandler& handleRow)
{
    int count = 0;
    search.Open();
    if (search.RecordCount() >= 1) {
        search.First();
        while (!search.Eof()) {
            if (handleRow(search)) ++count;
            search.Next();
            frontEnd.ProcessPendingMessages();
        }
    }
    search.Close();
    return count;
}

int RunWithNumbersWritable(TDbQuery& toInteger, TDbQuery& search, TDbQuery& toAutoinc, RepairFrontEnd& frontEnd,
                           const RowHandler& handleRow)
{
    toInteger.ExecSQL();
    const int count = RunPass(search, frontEnd, handleRow);
    search.Connection().Disconnect();
    search.Close();
    toAutoinc.ExecSQL();
    return count;
}

void ReportPlaceholder(RepairFrontEnd& frontEnd, std::string_view table, std::initializer_list<std::string_view> keys)
{
    if (!frontEnd.ListsPlaceholders()) return;
    frontEnd.PlaceholderInserted({std::string(table), std::vector<std::string>(keys.begin(), keys.end())});
}
