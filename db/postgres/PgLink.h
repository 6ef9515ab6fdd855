// A link to the server that sends commands in batches: one round trip for a
// batch, however many commands it holds (libpq's pipeline mode).
//
// Inside a transaction the server aborts the whole transaction when one
// command fails. A fenced batch therefore runs between a savepoint and its
// release, sent with it in the same round trip: when one of its commands
// fails, the batch alone is undone and the transaction goes on, as the local
// server lets it go on after a refused statement.
#pragma once

#include "db/postgres/PgHandle.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class PgLink {
public:
    // Queues one command on the link (a PQsend... call); returns 1 when queued.
    using Command = std::function<int(PGconn*)>;

    explicit PgLink(PgConnPtr conn) : FConn(std::move(conn)) {}

    PGconn* get() const { return FConn.get(); }
    bool broken() const { return PQstatus(FConn.get()) == CONNECTION_BAD; }

    // Runs the commands as one batch and returns their results in order.
    // Throws the PgError of the first command that fails; a fenced batch is
    // then undone to where it started.
    std::vector<PgResultPtr> exchange(const std::vector<Command>& commands, bool fenced);
    PgResultPtr exchangeOne(const Command& command, bool fenced);

    // Runs statements without parameters (several may be separated by ';').
    // Returns the command status of the last ("COMMIT", "ROLLBACK"...).
    std::string run(const std::string& sql);

private:
    std::vector<PgResultPtr> collect(std::size_t count);
    void undoFence();

    PgConnPtr FConn;
};

// A command with parameters sent as text (NULL for a missing value); type 0
// lets the server tell a parameter's type from the statement.
PgLink::Command QueryCommand(const std::string& sql, const std::vector<std::optional<std::string>>& values = {});
