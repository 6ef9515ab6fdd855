// A link to the server that sends commands in batches: one round trip for a
// batch, however many commands it holds (libpq's pipeline mode).
//
// Inside a transaction the server aborts the whole transaction when one
// command fails. A fenced batch therefore runs between a savepoint and its
// release, sent with it in the same round trip: when one of its commands
// fails, the batch alone is undone and the transaction goes on, as the local
// server lets it go on after a refused statement.
//
// A command may also be sent ahead: the link goes on without waiting for its
// answer, which is read with the next batch (in the same round trip) or when
// the link is settled. Such a command has no fence: when it fails, the
// server skips whatever was sent after it until the batch ends, and the
// transaction is aborted.
//
// A command may carry a reader of its answer, called once its answer is
// read, whenever it ran: also where a later command of its batch failed (or
// the fence was undone), as for a setval, which no rollback undoes.
#pragma once

#include "db/postgres/PgHandle.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// A command sent ahead that failed: which one (counted from 0 since the
// link was last settled) and the server's error. Commands sent after it did
// not run.
// (Not a DbError: it is no error of the statement that ran into it.)
class PgAheadFailure : public std::runtime_error {
public:
    PgAheadFailure(std::size_t index, const PgError& error)
        : std::runtime_error(error.what()), FIndex(index), FState(error.state())
    {
    }
    std::size_t index() const { return FIndex; }
    const std::string& state() const { return FState; }  // the server's SQLSTATE

private:
    std::size_t FIndex;
    std::string FState;
};

class PgLink {
public:
    using Reader = std::function<void(const PGresult*)>;
    // One command: `send` queues it on the link (a PQsend... call) and
    // returns 1 when queued; `answered`, where given, reads its answer.
    struct Command {
        template <typename Send, typename = std::enable_if_t<std::is_invocable_r_v<int, Send&, PGconn*>>>
        Command(Send sendCommand) : send(std::move(sendCommand))
        {
        }
        Command(std::function<int(PGconn*)> sendCommand, Reader reader)
            : send(std::move(sendCommand)), answered(std::move(reader))
        {
        }
        std::function<int(PGconn*)> send;
        Reader answered;
    };

    explicit PgLink(PgConnPtr conn) : FConn(std::move(conn)) {}

    PGconn* get() const { return FConn.get(); }
    // Whether the link is gone: libpq says so, or a batch could not be sent
    // or answered in full (libpq may go on calling a link whose writes
    // failed healthy until it reads from it again).
    bool broken() const { return FLost || PQstatus(FConn.get()) == CONNECTION_BAD; }

    // Runs the commands as one batch and returns their results in order.
    // Throws the PgError of the first command that fails; a fenced batch is
    // then undone to where it started. The answers to the commands sent
    // ahead come first: when one of them failed, the batch did not run and
    // a PgAheadFailure is thrown.
    std::vector<PgResultPtr> exchange(const std::vector<Command>& commands, bool fenced);
    PgResultPtr exchangeOne(const Command& command, bool fenced);

    // Sends the command ahead (see above).
    void sendAhead(const Command& command);
    std::size_t sentAhead() const { return FAhead.size(); }
    // Reads the answers to the commands sent ahead, in one round trip, and
    // leaves pipeline mode. Throws a PgAheadFailure for the first that failed.
    void settle();

    // Runs statements without parameters (several may be separated by ';').
    // Returns the command status of the last ("COMMIT", "ROLLBACK"...).
    std::string run(const std::string& sql);
    // The same, for statements whose last returns one value: that value.
    std::string value(const std::string& sql);
    // Runs statements whose outcome does not matter (nothing on a broken link).
    void discard(const std::string& sql) noexcept;

private:
    PgResultPtr exec(const std::string& sql);
    std::vector<PgResultPtr> collect(std::size_t count);
    // Takes the answers to the commands sent ahead, `ahead`, out of the
    // front of `results`; throws a PgAheadFailure for the first that failed.
    void takeAheadAnswers(std::vector<PgResultPtr>& results, const std::vector<Reader>& ahead);
    void undoFence();
    // The error of a command that failed. A failure the server did not
    // report (it carries no SQLSTATE) is libpq's own: the link is gone.
    PgError failure(const PGresult* result);
    // Marks the link broken; the error every call reports from then on.
    PgError lose();

    PgConnPtr FConn;
    bool FLost = false;
    std::vector<Reader> FAhead;  // of each command sent ahead whose answer is not read yet
};

// The parameter values as libpq takes them: a text each, or null for NULL.
std::vector<const char*> ParamPointers(const std::vector<std::optional<std::string>>& values);

// A command with parameters sent as text (NULL for a missing value); type 0
// lets the server tell a parameter's type from the statement.
PgLink::Command QueryCommand(const std::string& sql, const std::vector<std::optional<std::string>>& values = {});

// The round trips to the server that every link of this program has made so
// far: each batch exchanged, each settling of what was sent ahead, each
// statement run on its own. (A run over a slow link takes about that many
// times the time the link takes there and back.)
long long ServerRoundTrips();
