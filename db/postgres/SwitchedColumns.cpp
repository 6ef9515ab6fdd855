/*
 * Keeps for each switched column the transaction level its switch belongs to; a commit lowers that
 * level and a rollback erases by it.
 */
#include "db/postgres/SwitchedColumns.h"

#include <algorithm>

namespace {

std::string Key(const std::string& table, const std::string& column) { return table + '\n' + column; }

}  // namespace

void SwitchedColumns::switched(const std::string& table, const std::string& column, int depth)
{
    // A column already noted keeps its first level, since emplace does not overwrite.
    FDepths.emplace(Key(table, column), depth);
}

void SwitchedColumns::switchedBack(const std::string& table, const std::string& column)
{
    FDepths.erase(Key(table, column));
}

bool SwitchedColumns::contains(const std::string& table, const std::string& column) const
{
    return FDepths.count(Key(table, column)) != 0;
}

void SwitchedColumns::committed(int depth)
{
    // Committing level 2 turns an entry at 2 into 1 and leaves one at 0 alone.
    for (auto& entry : FDepths) entry.second = std::min(entry.second, depth - 1);
}

void SwitchedColumns::rolledBack(int depth)
{
    std::erase_if(FDepths, [depth](const auto& entry) { return entry.second >= depth; });
}
