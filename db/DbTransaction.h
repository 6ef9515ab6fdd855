// A transaction that lasts as long as this guard: begun when the guard is
// made, ended by Commit or Rollback. A guard that goes out of scope without
// either (an error is on its way) rolls the transaction back quietly: a
// rollback that fails as well must not replace the error on its way, and the
// engine drops whatever is left of the transaction when the link closes.
//
// One guard for both levels of the layer: a TDbConnection, for everything
// above the layer, and a DbSession, for work the engine does on its own.
#pragma once

#include "db/DbError.h"

enum class TransactionKind {
    Work,       // committed, or rolled back
    Rehearsal,  // only ever rolled back: its changes never reach the file (see DbSession::BeginRehearsal)
    Held,       // kept off the file until it ends, as a rehearsal is, and then committed or rolled back
};

// `Link` is TDbConnection or a DbSession: both spell the operations alike.
template <typename Link>
class DbTransaction {
public:
    explicit DbTransaction(Link& link, TransactionKind kind = TransactionKind::Work) : FLink(link)
    {
        if (kind != TransactionKind::Work) {
            FLink.BeginRehearsal();
        } else {
            FLink.BeginTransaction();
        }
    }
    ~DbTransaction()
    {
        if (!FOpen) return;
        try {
            FLink.Rollback();
        } catch (...) {
            // The error on its way is the one to report.
        }
    }
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    // A commit the engine refuses leaves the transaction open, for the guard
    // to roll back; one kept although its answer was lost (DbCommitKept)
    // has ended.
    void Commit()
    {
        try {
            FLink.Commit();
        } catch (const DbCommitKept&) {
            FOpen = false;
            throw;
        }
        FOpen = false;
    }
    // Ends the transaction whether or not the rollback succeeds; a failed one raises its error.
    void Rollback()
    {
        FOpen = false;
        FLink.Rollback();
    }

private:
    Link& FLink;
    bool FOpen = true;
};
