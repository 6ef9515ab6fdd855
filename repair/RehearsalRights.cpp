/*
 * Asks the connection, for each ticked step, whether the login may insert into that step's
 * placeholder table. The refused tables are gathered first, so that one MissingRightError names
 * them all. A step and its table are paired by their position in two arrays.
 */
#include "repair/RehearsalRights.h"

#include "db/DbError.h"
#include "db/TDbConnection.h"
#include "repair/PlaceholderTables.h"

#include <string>
#include <vector>

namespace {

// The steps in the order of the run, each with the table of its placeholders.
const RepairStep kSteps[] = {RepairStep::Cases,  RepairStep::Charts,    RepairStep::ProcedureCodes,
                             RepairStep::Claims, RepairStep::Insurance, RepairStep::Providers};
// This compares the lengths only. The order has to be kept by hand: a step out of place would have
// the right to another step's table checked.
static_assert(std::size(kSteps) == std::size(kPlaceholderTables));

std::string TableList(const std::vector<std::string>& tables)
{
    std::string list;
    for (std::size_t at = 0; at < tables.size(); ++at) {
        // Two tables are joined by " and " alone; of three, the second follows a comma and the
        // third " and ".
        if (at > 0) list += at + 1 == tables.size() ? " and " : ", ";
        list += tables[at];
    }
    return list;
}

std::string MissingInsertRight(const std::string& user, const std::vector<std::string>& tables)
{
    const std::string list = TableList(tables);
    return "The login \"" + user + "\" may not insert rows into " + list +
           ": a check or dry run needs that right, since it inserts each placeholder as fix does, inside a "
           "transaction that it always rolls back (nothing is kept), to find exactly what fix would insert. "
           "Give \"" +
           user + "\" the right to insert into " + (tables.size() == 1 ? "that table" : "those tables");
}

}  // namespace

void RequireRehearsalRights(TDbConnection& connection, RepairFrontEnd& frontEnd)
{
    std::vector<std::string> refused;
    try {
        for (std::size_t at = 0; at < std::size(kSteps); ++at) {
            const char* table = kPlaceholderTables[at].table;
            // The option is read first, so the connection is not asked about a step that will not
            // run.
            if (frontEnd.IsTicked(kSteps[at]) && !connection.MayInsertInto(table)) refused.emplace_back(table);
        }
    } catch (const DbConnectError& error) {
        // A file the engine cannot even open as a database: the run's
        // structure check tells what is damaged.
        if (error.kind() == DbErrorKind::Damage) return;
        throw;
    }
    if (!refused.empty()) throw MissingRightError(MissingInsertRight(connection.UserName(), refused));
}
