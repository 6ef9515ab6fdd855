// A transaction on a connection that is rolled back unless committed, so an
// error leaves the database as it was.
#pragma once

#include "db/TDbConnection.h"

class ScopedTransaction {
public:
    explicit ScopedTransaction(TDbConnection& connection) : FConnection(connection) { FConnection.BeginTransaction(); }
    ~ScopedTransaction()
    {
        if (!FOpen)
            return;
        try {
            FConnection.Rollback();
        } catch (...) {
            // An error is on its way already; the engine drops what is left when the connection closes.
        }
    }
    ScopedTransaction(const ScopedTransaction&) = delete;
    ScopedTransaction& operator=(const ScopedTransaction&) = delete;

    void Commit()
    {
        FConnection.Commit();
        FOpen = false;
    }

private:
    TDbConnection& FConnection;
    bool FOpen = true;
};
