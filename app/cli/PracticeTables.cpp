#include "app/cli/PracticeTables.h"

#include "app/cli/EnglishList.h"
#include "db/ConnectPath.h"
#include "db/DbError.h"
#include "db/FilePaths.h"
#include "db/PathResolver.h"
#include "db/TDbConnection.h"
#include "db/postgres/RemoteServer.h"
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
    try {
        datapath.ColumnType(table.table, table.key);
        return true;
    } catch (const DbConnectError&) {
        throw;
    } catch (const DbError&) {
        return false;
    }
}

// "The database main on db port 5432 named in the server dictionary
// /srv/main/MWDDF.ADD holds no practice (...)", as a folder's message says it.
std::string NoPracticeInDatabase(const std::string& dictionaryPath)
{
    return "The " + ServerPlaceOf(dictionaryPath) + " named in the server dictionary " +
           Utf8FromPath(ResolveExistingPath(dictionaryPath)) + " holds no practice (it has none of the tables " +
           PracticeTableNames() + "); the server dictionary must name the database that holds the practice";
}

std::string NoPracticeInFolder(const std::string& folder)
{
    return folder + " holds no practice (it is a folder without the tables " + PracticeTableNames() +
           "); --dictionary takes a practice's data dictionary, its " + std::string(kDictionaryFileName);
}

}  // namespace

void RequirePracticeTables(TDbConnection& datapath)
{
    const std::string& path = datapath.ConnectPath();
    const bool onServer = NamesServerDictionary(path);
    if (NamesDataDictionary(path) && !onServer) return;
    for (const PlaceholderTable& table : kPlaceholderTables)
        if (HoldsTable(datapath, table)) return;
    throw std::runtime_error(onServer ? NoPracticeInDatabase(path) : NoPracticeInFolder(path));
}
