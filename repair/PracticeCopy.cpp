/*
 * Has the connection back up the practice into the folder the front end names, giving it the
 * tables the passes insert into, and reports the path it gets back.
 */
#include "repair/PracticeCopy.h"

#include "db/DbError.h"
#include "db/ErrorText.h"
#include "db/TDbConnection.h"
#include "repair/PlaceholderTables.h"
#include "repair/RepairFrontEnd.h"
#include "repair/RepairTexts.h"

#include <string>
#include <vector>

void CopyPracticeBeforeRepair(TDbConnection& datapath, RepairFrontEnd& frontEnd)
{
    const std::string folder = frontEnd.CopyFolder();
    if (folder.empty()) return;
    std::vector<std::string> written;
    for (const PlaceholderTable& table : kPlaceholderTables) written.emplace_back(table.table);
    std::string copyPath;
    try {
        copyPath = datapath.BackUpInto(folder, written);
    } catch (const DbError& error) {
        // The reason is closed as a sentence first, so that the fixed text can follow it.
        throw DbError(WithFullStop(error.what()) + " " + kNoCopyNoRepair);
    }
    frontEnd.PracticeCopied(copyPath);
}
