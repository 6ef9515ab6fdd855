#include "db/postgres/IdentitySequences.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The largest number the sequence has handed out or been told of.
const char* const FloorOfSequence = "CASE WHEN is_called THEN last_value ELSE last_value - 1 END";

std::string FloorQuery(const std::string& sequence)
{
    return std::string("SELECT ") + FloorOfSequence + " FROM " + sequence;
}

// Moves the sequence $1 back to $3 (its next number $3 + 1) only while it
// stands at $2, where our last advance left it (last_value is NULL for a
// sequence whose last number is not taken yet, which no advance leaves). A
// sequence gone with the level rolled back (an identity the level added) is
// left alone. Answers a row where it moved the sequence.
const char* const PutBackStatement =
    "SELECT setval($1::text::regclass, greatest($3::bigint, min_value), $3::bigint >= min_value) FROM pg_sequences "
    "WHERE quote_ident(schemaname) || '.' || quote_ident(sequencename) = $1::text AND last_value = $2::bigint";

std::int64_t WholeNumber(const PGresult* answer, int column)
{
    return std::strtoll(PQgetvalue(answer, 0, column), nullptr, 10);
}

}  // namespace

std::string SequenceAdvanceStatement(const std::string& sequence)
{
    return std::string("SELECT here.stood, CASE WHEN $2::bigint > here.stood THEN setval($1::regclass, $2::bigint) "
                       "END FROM (SELECT ") +
           FloorOfSequence + " AS stood FROM " + sequence + ") AS here";
}

std::optional<PgLink::Command> IdentitySequences::floorRead(const std::string& sequence)
{
    if (FRehearsing || FFloors.contains(sequence)) return std::nullopt;
    return PgLink::Command(QueryCommand(FloorQuery(sequence)).send, [this, sequence](const PGresult* row) {
        if (PQntuples(row) != 1) return;
        std::int64_t& floor = FFloors.try_emplace(sequence, WholeNumber(row, 0)).first->second;
        floor = std::max(floor, WholeNumber(row, 0));
    });
}

std::optional<PgLink::Command> IdentitySequences::advancePast(const std::string& sequence, std::int64_t number)
{
    if (FRehearsing) return std::nullopt;
    auto floor = FFloors.find(sequence);
    if (floor != FFloors.end() && number <= floor->second) return std::nullopt;
    FFloors[sequence] = number;
    const int depth = FLevels.depth();
    return PgLink::Command(QueryCommand(SequenceAdvanceStatement(sequence), {sequence, std::to_string(number)}).send,
                           [this, sequence, number, depth](const PGresult* answer) {
                               if (PQntuples(answer) != 1) return;
                               advanced(sequence, number, depth, WholeNumber(answer, 0), !PQgetisnull(answer, 0, 1));
                           });
}

std::optional<PgLink::Command> IdentitySequences::advancePastLargest(const std::string& sequence,
                                                                     const std::string& table,
                                                                     const std::string& column, std::int64_t largest)
{
    if (FRehearsing) return std::nullopt;
    const std::string statement =
        std::string("SELECT here.stood, CASE WHEN top.n > here.stood THEN setval($1::regclass, top.n) END, top.n "
                    "FROM (SELECT ") +
        FloorOfSequence + " AS stood FROM " + sequence + ") AS here, (SELECT least(coalesce(max(" + column +
        "), 0), $2::bigint) AS n FROM " + table + ") AS top";
    const int depth = FLevels.depth();
    return PgLink::Command(QueryCommand(statement, {sequence, std::to_string(largest)}).send,
                           [this, sequence, depth](const PGresult* answer) {
                               if (PQntuples(answer) != 1) return;
                               const std::int64_t number = WholeNumber(answer, 2);
                               std::int64_t& floor = FFloors.try_emplace(sequence, number).first->second;
                               floor = std::max(floor, number);
                               advanced(sequence, number, depth, WholeNumber(answer, 0), !PQgetisnull(answer, 0, 1));
                           });
}

// Outside a transaction an advance is kept at once. Inside, a position our
// own last advance did not leave was left by another session.
void IdentitySequences::advanced(const std::string& sequence, std::int64_t number, int depth, std::int64_t before,
                                 bool moved)
{
    if (depth == 0) return;
    Moves& moves = FMoves[sequence];
    if (!moves.ours || before > *moves.ours) moves.othersTook = std::max(moves.othersTook.value_or(before), before);
    moves.stoodAt.try_emplace(depth, before);
    if (moved) moves.ours = number;
}

void IdentitySequences::committed(int depth)
{
    if (depth <= 1) {
        FMoves.clear();
        return;
    }
    for (auto& [sequence, moves] : FMoves) {
        auto stood = moves.stoodAt.find(depth);
        if (stood == moves.stoodAt.end()) continue;
        moves.stoodAt.try_emplace(depth - 1, stood->second);
        moves.stoodAt.erase(stood);
    }
}

std::vector<PgLink::Command> IdentitySequences::rolledBack(int depth)
{
    std::vector<PgLink::Command> putBacks;
    for (auto& [sequence, moves] : FMoves) {
        auto first = moves.stoodAt.lower_bound(depth);  // before the first advance of this level or those inside it
        if (first == moves.stoodAt.end()) continue;
        const std::int64_t target = std::max(first->second, moves.othersTook.value_or(first->second));
        moves.stoodAt.erase(first, moves.stoodAt.end());
        if (moves.ours && target < *moves.ours) putBacks.push_back(putBackCommand(sequence, *moves.ours, target));
    }
    if (depth <= 1) FMoves.clear();
    return putBacks;
}

PgLink::Command IdentitySequences::putBackCommand(const std::string& sequence, std::int64_t from, std::int64_t target)
{
    return PgLink::Command(
        QueryCommand(PutBackStatement, {sequence, std::to_string(from), std::to_string(target)}).send,
        [this, sequence, target](const PGresult* answer) { putBack(sequence, target, PQntuples(answer) == 1); });
}

// Once another session has moved the sequence on, it stays where it is.
void IdentitySequences::putBack(const std::string& sequence, std::int64_t target, bool moved)
{
    if (moved) {
        FFloors[sequence] = target;
    } else {
        FFloors.erase(sequence);
    }
    auto moves = FMoves.find(sequence);
    if (moves == FMoves.end()) return;
    if (moved) {
        moves->second.ours = target;
    } else {
        moves->second.ours.reset();
    }
}
