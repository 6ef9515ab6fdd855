// The transaction rules both engines' sessions keep: how deep the nested
// transactions go, the statements that begin, commit and roll back each level
// (the outermost a real transaction, the inner ones savepoints), and whether
// the engine has ended our transaction by itself (a full disk, an aborted
// transaction, a lost link to the server). Once it has, every call but a
// rollback fails with the error that ended it, until the levels are rolled
// back: a statement meant for our transaction must not run on its own and be
// kept. The session runs the statements and tells this what came of them.
#pragma once

#include "db/DbError.h"

#include <optional>
#include <string>

class TransactionLevels {
public:
    int depth() const { return FDepth; }
    bool open() const { return FDepth > 0; }

    // The statement that begins the next level: `outermost` (the engine's
    // own BEGIN) when none is open, a savepoint inside the levels otherwise.
    std::string beginStatement(const std::string& outermost) const;
    // The statement that commits the innermost level.
    std::string commitStatement() const;
    // The statement that rolls the innermost level back and ends it.
    std::string rollbackStatement() const;

    // Counts a level begun.
    void entered() { ++FDepth; }
    // Counts the innermost level off, as committed or rolled back. True when
    // that was the outermost: the transaction is over, and so is its loss.
    bool left();

    // Refuse what has no level to act on, or needs to be the outermost.
    void checkCanCommit() const;
    void checkCanRollBack() const;
    void checkCanRehearse() const;

    bool lost() const { return FLost.has_value(); }
    // Raises the error that ended the transaction, while its loss stands.
    void refuseIfLost() const;
    // After `error` inside a transaction not lost yet: when the engine no
    // longer holds it (`endedByEngine()`, asked only then), `error` becomes
    // the reason every later call fails.
    template <typename EndedByEngine>
    void followEngine(const DbError& error, const EndedByEngine& endedByEngine)
    {
        if (open() && !lost() && endedByEngine()) FLost.emplace(error.what(), DbErrorKind::Other);
    }
    // Makes `reason` the reason every later call fails; returns it to be thrown.
    const DbError& lose(const DbError& reason);
    // The engine holds the transaction again (its aborted level rolled back):
    // the levels around go on.
    void recover() { FLost.reset(); }

private:
    int FDepth = 0;
    std::optional<DbError> FLost;
};
