#include "db/postgres/IdentitySequences.h"

#include "db/DbError.h"

#include <cstdlib>

namespace {

// The largest number the sequence has handed out or been told of.
std::string FloorQuery(const std::string& sequence)
{
    return "SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM " + sequence;
}

}  // namespace

std::string SequenceAdvanceStatement(const std::string& sequence)
{
    return "SELECT setval($1::regclass, $2::bigint) FROM " + sequence +
           " WHERE $2::bigint >= CASE WHEN is_called THEN last_value + 1 ELSE last_value END";
}

void IdentitySequences::readFloor(PgLink& link, const std::string& sequence, bool fenced)
{
    PgResultPtr row = link.exchangeOne(QueryCommand(FloorQuery(sequence)), fenced);
    if (PQntuples(row.get()) != 1) throw DbError("cannot read the sequence " + sequence);
    FFloors[sequence] = std::strtoll(PQgetvalue(row.get(), 0, 0), nullptr, 10);
}

std::optional<PgLink::Command> IdentitySequences::advancePast(const std::string& sequence, std::int64_t number)
{
    auto floor = FFloors.find(sequence);
    if (floor != FFloors.end() && number <= floor->second) return std::nullopt;
    FFloors[sequence] = number;
    return QueryCommand(SequenceAdvanceStatement(sequence), {sequence, std::to_string(number)});
}
