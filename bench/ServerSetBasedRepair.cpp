/*
 * Rewrites a set-based statement's lines for the PostgreSQL server and runs the query made of
 * them.
 */
#include "bench/ServerSetBasedRepair.h"

#include "db/TDbQuery.h"

namespace {

const char* const kStampParameter = ":stamp";
const char* const kTypedStamp = ":stamp::timestamp";

}  // namespace

std::vector<std::string> ServerSetLines(const SetStatement& statement)
{
    std::vector<std::string> lines = statement.lines;
    if (statement.stamp != Stamp::None) {
        for (std::string& line : lines) {
            if (std::size_t at = line.find(kStampParameter); at != std::string::npos)
                line.replace(at, std::string(kStampParameter).size(), kTypedStamp);
        }
    }
    // The order counts: the conflict clause has to come before Returning, and both inside the
    // parenthesis that the count's Select closes.
    if (statement.skipRefused) lines.emplace_back("On Conflict Do Nothing");
    if (statement.counted) {
        lines.front().insert(0, "With inserted As (");
        lines.emplace_back("Returning 1) Select count(*) As n From inserted");
    }
    return lines;
}

long long RunServerSetStatement(TDbQuery& query, const SetStatement& statement)
{
    if (!statement.counted) {
        query.ExecSQL();
        return 0;
    }
    // Opened rather than executed, because the insert's count arrives as a result row.
    query.Open();
    const long long rows = query.FieldAsInteger("n");
    query.Close();
    return rows;
}
