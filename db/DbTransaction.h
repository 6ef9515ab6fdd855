// A transaction that lasts as long as this guard: begun when the guard is
// made, ended by Commit or Rollback. A guard that goes out of scope without
// either (an error is on its way) rolls the transaction back quietly: a
// rollback that fails as well must not replace the error on its way, and the
// engine drops whatever is left of the transaction when the link closes.
//
// One guard for both levels of the layer: a TDbConnection, for everything
// above the layer, and a DbSession, for work the engine does on its own.
#pragma once

#include "db/DbEngine.h"
#include "db/TDbConnection.h"

#include <type_traits>

enum class TransactionKind {
    Work,       // committed, or rolled back
    Rehearsal,  // only ever rolled back: its changes never reach the file (see DbSession::beginRehearsal)
};

template <typename Link>
class DbTransaction {
public:
    explicit DbTransaction(Link& link, TransactionKind kind = TransactionKind::Work) : FLink(link)
    {
        if (kind == TransactionKind::Rehearsal) {
            Call(&TDbConnection::BeginRehearsal, &DbSession::beginRehearsal);
        } else {
            Call(&TDbConnection::BeginTransaction, &DbSession::beginTransaction);
        }
    }
    ~DbTransaction()
    {
        if (!FOpen) return;
        try {
            Call(&TDbConnection::Rollback, &DbSession::rollback);
        } catch (...) {
            // The error on its way is the one to report.
        }
    }
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    // A commit the engine refuses leaves the transaction open, for the guard to roll back.
    void Commit()
    {
        Call(&TDbConnection::Commit, &DbSession::commit);
        FOpen = false;
    }
    // Ends the transaction whether or not the rollback succeeds; a failed one raises its error.
    void Rollback()
    {
        FOpen = false;
        Call(&TDbConnection::Rollback, &DbSession::rollback);
    }

private:
    // The connection and the session name their operations differently.
    void Call(void (TDbConnection::*onConnection)(), void (DbSession::*onSession)())
    {
        if constexpr (std::is_base_of_v<DbSession, Link>) {
            (FLink.*onSession)();
        } else {
            (FLink.*onConnection)();
        }
    }

    Link& FLink;
    bool FOpen = true;
};
