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
// the fence was undone), as for a setval, which no rollback undoes. A reader
// may take the answer for good (Command::keepsAnswer false): the link then
// lets go of it at once, so that thousands of answers in a batch are never
// held together.
//
// A command that may be refused (a row a unique key turns away) may go
// ahead undoable: between the savepoint of a guard and its release, in a
// stretch of the pipeline of its own that begins by rolling back to the
// guard (which undoes nothing when the command before went in), so that its
// failure undoes it alone and what was sent after it runs all the same. Its
// outcome is read with the next batch, as any command's sent ahead.
#pragma once

#include "db/ServerWait.h"
#include "db/postgres/PgHandle.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// A command sent ahead that failed: the tag it was sent with (the query it
// belongs to) and the server's error. Commands sent after it did not run.
// (Not a DbError: it is no error of the statement that ran into it.)
class PgAheadFailure : public std::runtime_error {
public:
    PgAheadFailure(std::string tag, const PgError& error)
        : std::runtime_error(error.what()), FTag(std::move(tag)), FState(error.state())
    {
    }
    const std::string& tag() const { return FTag; }
    const std::string& state() const { return FState; }  // the server's SQLSTATE

private:
    std::string FTag;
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
        Command(std::function<int(PGconn*)> sendCommand, Reader reader, bool keep = true)
            : send(std::move(sendCommand)), answered(std::move(reader)), keepsAnswer(keep)
        {
        }
        std::function<int(PGconn*)> send;
        Reader answered;
        bool keepsAnswer = true;  // false: the reader takes a successful answer, and exchange returns none for it
    };
    // What became of a command sent ahead undoable: nothing when it went
    // in, or its failure (it was undone alone).
    using Outcome = std::function<void(const PgError* refused)>;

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

    // Sends the command ahead (see above); its failure carries `tag`.
    void sendAhead(const Command& command, std::string tag = {});
    // Sends it ahead undoable (see above); `outcome` is told what became of
    // it when its answer is read, unless a command sent ahead before it
    // failed (the batch then throws that command's PgAheadFailure).
    void sendAheadUndoable(const Command& command, Outcome outcome, std::string tag);
    // The commands sent ahead whose answers are not read yet.
    std::size_t sentAhead() const { return FAhead.size(); }
    // Reads the answers to the commands sent ahead, in one round trip, and
    // leaves pipeline mode. Throws a PgAheadFailure for the first that failed.
    void settle();

    // Runs statements without parameters (several may be separated by ';').
    // Returns the command status of the last ("COMMIT", "ROLLBACK"...).
    std::string run(const std::string& sql);
    // The same, for statements whose last returns one value: that value.
    std::string value(const std::string& sql);

    // Told how long the server keeps the link waiting (db/ServerWait.h).
    void setWaitObserver(ServerWaitObserver observer) { FWaitObserver = std::move(observer); }
    // Runs statements whose outcome does not matter (nothing on a broken link).
    void discard(const std::string& sql) noexcept;

private:
    // A command sent ahead: its reader, or the outcome of one sent undoable,
    // and whether it set up the guard before it or ended it after.
    struct Ahead {
        Reader answered;
        Outcome outcome;
        std::string tag;
        bool opensGuard = false;
        bool closesGuard = false;
    };

    PgResultPtr exec(const std::string& sql);
    void queueSync();
    // Ends the guard of the commands sent ahead undoable, if it stands.
    void closeGuard();
    // Reads the answers to the commands sent ahead, handing each to its
    // reader or outcome; returns the PgAheadFailure of the first that
    // failed. Throws the broken link's error when an answer does not come.
    std::optional<PgAheadFailure> readAhead(const std::vector<Ahead>& ahead);
    // Reads the end of the batch and leaves pipeline mode.
    void endPipeline();
    // Reads the answers of one command sent ahead undoable and, where
    // `tell`, tells its outcome; returns its failure when it could not be
    // undone alone (or set up or end the guard).
    std::optional<PgError> readUndoable(const Ahead& ahead, bool tell);
    // The next answer and the end of it; nothing when the link broke.
    PgResultPtr nextAnswer();
    // libpq's next result, once it has come whole (AwaitAnswer, the wait
    // told to the observer); null at the end of a command's results, and
    // when the link failed on the way (it is then broken).
    PgResultPtr nextResult();
    // Reads the answers of `commands`, handing each to its reader; keeps
    // those the caller gets and every failure.
    std::vector<PgResultPtr> readBatch(const std::vector<Command>& commands, bool fenced);
    void undoFence();
    // The error of a command that failed. A failure the server did not
    // report (it carries no SQLSTATE) is libpq's own: the link is gone.
    PgError failure(const PGresult* result);
    // Marks the link broken; the error every call reports from then on.
    PgError lose();

    PgConnPtr FConn;
    bool FLost = false;
    bool FGuarded = false;      // the guard of the commands sent ahead undoable stands
    std::vector<Ahead> FAhead;  // of each command sent ahead whose answer is not read yet
    ServerWaitObserver FWaitObserver;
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
