/*
 * Refuses a folder given as a dictionary when it has none of the practice's tables. A connect path
 * that names a data dictionary passes without a look at its tables; for any other path the tables
 * are tried in turn, and the first one found is enough.
 */
#include "app/cli/PracticeFolder.h"

#include "app/cli/EnglishList.h"
#include "db/ConnectPath.h"
#include "db/DbError.h"
#include "db/TDbConnection.h"
#include "practice/DictionaryFileName.h"
#include "repair/PlaceholderTables.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// "MWCAS, MWPAT, ... and MWPHY"
std::string PracticeTableNames()
{
    std::vector<std::string> names;
    for (const PlaceholderTable& table : kPlaceholderTables) names.emplace_back(table.table);
    return EnglishList(names);
}

// A connection error (a path that is missing or cannot be reached) is the user's to see as it is.
bool HoldsTable(TDbConnection& datapath, const PlaceholderTable& table)
{
    // Asks for the type of the table's key column: an answer means the table is there, and a
    // DbError that is not a connection error means it is not.
    try {
        datapath.ColumnType(table.table, table.key);
        return true;
    } catch (const DbConnectError&) {
        throw;
    } catch (const DbError&) {
        return false;
    }
}

}  // namespace

void RequirePracticeInFolder(TDbConnection& datapath)
{
    if (NamesDataDictionary(datapath.ConnectPath())) return;
    for (const PlaceholderTable& table : kPlaceholderTables)
        if (HoldsTable(datapath, table)) return;
    throw std::runtime_error(datapath.ConnectPath() + " holds no practice (it is a folder without the tables " +
                             PracticeTableNames() + "); --dictionary takes a practice's data dictionary, its " +
                             std::string(kDictionaryFileName));
}
