#include "db/postgres/PgLink.h"

#include "db/postgres/AnswerWait.h"

#include <atomic>
#include <optional>
#include <utility>

namespace {

const char* const FenceName = "tolvane_fence";
const char* const GuardName = "tolvane_guard";

std::atomic<long long> RoundTrips{0};

int SendPlain(PGconn* conn, const std::string& sql)
{
    return PQsendQueryParams(conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
}

// Hands a command that ran its answer, where it reads one.
void ReadAnswer(const PgLink::Reader& reader, const PGresult* answer)
{
    if (reader && Succeeded(answer)) reader(answer);
}

}  // namespace

long long ServerRoundTrips() { return RoundTrips.load(); }

std::vector<const char*> ParamPointers(const std::vector<std::optional<std::string>>& values)
{
    std::vector<const char*> texts;
    texts.reserve(values.size());
    for (const auto& value : values) texts.push_back(value ? value->c_str() : nullptr);
    return texts;
}

PgLink::Command QueryCommand(const std::string& sql, const std::vector<std::optional<std::string>>& values)
{
    return [sql, values](PGconn* conn) {
        const std::vector<const char*> texts = ParamPointers(values);
        return PQsendQueryParams(conn, sql.c_str(), static_cast<int>(texts.size()), nullptr, texts.data(), nullptr,
                                 nullptr, 0);
    };
}

std::vector<PgResultPtr> PgLink::exchange(const std::vector<Command>& commands, bool fenced)
{
    PGconn* conn = FConn.get();
    if (broken()) throw lose();
    if (PQenterPipelineMode(conn) != 1) throw ResultError(conn, nullptr);
    closeGuard();
    bool sent = !fenced || SendPlain(conn, std::string("SAVEPOINT ") + FenceName) == 1;
    for (const Command& command : commands) sent = sent && command.send(conn) == 1;
    sent = sent && (!fenced || SendPlain(conn, std::string("RELEASE SAVEPOINT ") + FenceName) == 1);
    sent = sent && PQpipelineSync(conn) == 1;
    const std::vector<Ahead> ahead = std::exchange(FAhead, {});
    ++RoundTrips;
    if (!sent) throw lose();
    const std::optional<PgAheadFailure> aheadFailed = readAhead(ahead);
    std::vector<PgResultPtr> results = readBatch(commands, fenced);
    endPipeline();
    if (aheadFailed) throw *aheadFailed;

    std::size_t first = fenced ? 1 : 0;
    if (fenced && !Succeeded(results[0].get())) throw failure(results[0].get());
    for (std::size_t at = first; at < first + commands.size(); ++at) {
        if (!results[at] || Succeeded(results[at].get())) continue;
        PgError error = failure(results[at].get());
        if (fenced) undoFence();
        throw error;
    }
    if (fenced && !Succeeded(results.back().get())) throw failure(results.back().get());
    std::vector<PgResultPtr> answers;
    for (std::size_t at = first; at < first + commands.size(); ++at) answers.push_back(std::move(results[at]));
    return answers;
}

// The fence's savepoint and release, if any, around the commands' answers.
// An answer a reader took for good is let go at once.
std::vector<PgResultPtr> PgLink::readBatch(const std::vector<Command>& commands, bool fenced)
{
    std::vector<PgResultPtr> results;
    results.reserve(commands.size() + 2);
    if (fenced) results.push_back(nextAnswer());
    for (const Command& command : commands) {
        PgResultPtr answer = nextAnswer();
        if (!answer) throw lose();
        ReadAnswer(command.answered, answer.get());
        if (!command.keepsAnswer && Succeeded(answer.get())) answer.reset();
        results.push_back(std::move(answer));
    }
    if (fenced) results.push_back(nextAnswer());
    if (fenced && (!results.front() || !results.back())) throw lose();
    return results;
}

void PgLink::sendAhead(const Command& command, std::string tag)
{
    PGconn* conn = FConn.get();
    if (broken()) throw lose();
    if (PQenterPipelineMode(conn) != 1) throw lose();
    closeGuard();
    if (command.send(conn) != 1) throw lose();
    FAhead.push_back({command.answered, nullptr, std::move(tag)});
}

// [SAVEPOINT guard] command; RELEASE guard; SAVEPOINT guard; (sync) ROLLBACK TO guard
void PgLink::sendAheadUndoable(const Command& command, Outcome outcome, std::string tag)
{
    PGconn* conn = FConn.get();
    if (broken()) throw lose();
    if (PQenterPipelineMode(conn) != 1) throw lose();
    const std::string guard = GuardName;
    const bool opens = !FGuarded;
    bool sent = !opens || SendPlain(conn, "SAVEPOINT " + guard) == 1;
    sent = sent && command.send(conn) == 1 && SendPlain(conn, "RELEASE SAVEPOINT " + guard) == 1 &&
           SendPlain(conn, "SAVEPOINT " + guard) == 1 && PQpipelineSync(conn) == 1 &&
           SendPlain(conn, "ROLLBACK TO SAVEPOINT " + guard) == 1;
    if (!sent) throw lose();
    FGuarded = true;
    FAhead.push_back({nullptr, std::move(outcome), std::move(tag), opens});
}

// After the last command sent undoable the guard stands, empty: it goes.
void PgLink::closeGuard()
{
    if (!FGuarded) return;
    if (SendPlain(FConn.get(), std::string("RELEASE SAVEPOINT ") + GuardName) != 1) throw lose();
    FGuarded = false;
    FAhead.back().closesGuard = true;
}

void PgLink::settle()
{
    if (FAhead.empty()) return;
    PGconn* conn = FConn.get();
    if (!broken()) closeGuard();
    const std::vector<Ahead> ahead = std::exchange(FAhead, {});
    ++RoundTrips;
    if (broken() || PQpipelineSync(conn) != 1) throw lose();
    const std::optional<PgAheadFailure> aheadFailed = readAhead(ahead);
    endPipeline();
    if (aheadFailed) throw *aheadFailed;
}

void PgLink::endPipeline()
{
    PgResultPtr end = nextAnswer();
    if (!end || PQresultStatus(end.get()) != PGRES_PIPELINE_SYNC || PQexitPipelineMode(FConn.get()) != 1) throw lose();
}

PgResultPtr PgLink::nextAnswer()
{
    PgResultPtr result = nextResult();
    if (!result) return nullptr;
    if (PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC) return result;  // no end follows a sync
    while (nextResult()) {}
    return result;
}

PgResultPtr PgLink::nextResult()
{
    if (FLost || !AwaitAnswer(FConn.get(), FWaitObserver)) {
        FLost = true;
        return nullptr;
    }
    return PgResultPtr(PQgetResult(FConn.get()));
}

// The answers before the first that failed are read all the same: those
// commands ran; after it, only the outcomes of commands that went ahead
// undoable in stretches of their own are told. (The server skips the
// commands of the stretch where a command failed; a command sent ahead
// plainly is never in a stretch after one sent undoable but for the last.)
std::optional<PgAheadFailure> PgLink::readAhead(const std::vector<Ahead>& ahead)
{
    std::optional<PgAheadFailure> first;
    for (std::size_t at = 0; at < ahead.size(); ++at) {
        std::optional<PgError> failed;
        if (ahead[at].outcome) {
            failed = readUndoable(ahead[at], !first);
        } else {
            PgResultPtr answer = nextAnswer();
            if (!answer) throw lose();
            ReadAnswer(ahead[at].answered, answer.get());
            if (!first && !Succeeded(answer.get())) failed = failure(answer.get());
        }
        if (failed && !first) first.emplace(ahead[at].tag, *failed);
    }
    return first;
}

std::optional<PgError> PgLink::readUndoable(const Ahead& ahead, bool tell)
{
    std::optional<PgError> failed;
    if (!tell) {  // after a failure before it: every answer tells of that failure
        for (int left = 5 + (ahead.opensGuard ? 1 : 0) + (ahead.closesGuard ? 1 : 0); left > 0; --left)
            if (!nextAnswer()) throw lose();
        return std::nullopt;
    }
    auto step = [&](bool expectSync = false) {
        PgResultPtr answer = nextAnswer();
        if (!answer) throw lose();
        const bool sync = PQresultStatus(answer.get()) == PGRES_PIPELINE_SYNC;
        if (sync != expectSync) throw lose();
        if (!Succeeded(answer.get()) && !failed && PQresultStatus(answer.get()) != PGRES_PIPELINE_ABORTED)
            failed = failure(answer.get());
        return answer;
    };
    if (ahead.opensGuard) step();
    PgResultPtr answer = nextAnswer();
    if (!answer || PQresultStatus(answer.get()) == PGRES_PIPELINE_SYNC) throw lose();
    const bool refused = !Succeeded(answer.get()) && !failed && PQresultStatus(answer.get()) == PGRES_FATAL_ERROR;
    std::optional<PgError> refusal;
    if (refused) refusal = failure(answer.get());
    if (!Succeeded(answer.get()) && !refused && !failed) failed = failure(answer.get());
    if (refused) {
        if (!nextAnswer() || !nextAnswer()) throw lose();  // the release and the savepoint, skipped
    } else {
        step();
        step();
    }
    step(true);
    step();  // the rollback to the guard
    if (ahead.closesGuard) step();
    if (failed) return failed;
    ahead.outcome(refusal ? &*refusal : nullptr);
    return std::nullopt;
}

PgResultPtr PgLink::exchangeOne(const Command& command, bool fenced)
{
    return std::move(exchange({command}, fenced).front());
}

void PgLink::undoFence()
{
    try {
        run(std::string("ROLLBACK TO SAVEPOINT ") + FenceName + "; RELEASE SAVEPOINT " + FenceName);
    } catch (const DbError&) {
        // The session sees the transaction is lost and reports the command's own error.
    }
}

PgError PgLink::failure(const PGresult* result)
{
    return StateOf(result).empty() ? lose() : ResultError(FConn.get(), result);
}

PgError PgLink::lose()
{
    FLost = true;
    return PgError(DbError(LostLinkMessage(LinkMessage(FConn.get()))), "");
}

// As PQexec, with the wait seen (nextResult): the result of the last
// statement, or of the one that failed; null when the link failed.
PgResultPtr PgLink::exec(const std::string& sql)
{
    ++RoundTrips;
    PGconn* conn = FConn.get();
    if (PQsendQuery(conn, sql.c_str()) != 1) return nullptr;
    PgResultPtr last;
    while (PgResultPtr result = nextResult()) {
        last = std::move(result);
        if (PQstatus(conn) == CONNECTION_BAD) break;
    }
    return last;
}

// While commands are sent ahead (pipeline mode) the statement goes after
// them, its answer read with theirs.
void PgLink::discard(const std::string& sql) noexcept
{
    if (broken()) return;
    if (FAhead.empty()) {
        exec(sql);
        return;
    }
    try {
        sendAhead(QueryCommand(sql));
    } catch (const DbError&) {
        // The link broke: every later call says so.
    }
}

std::string PgLink::run(const std::string& sql)
{
    if (broken()) throw lose();
    PgResultPtr result = exec(sql);
    if (!Succeeded(result.get())) throw failure(result.get());
    return PQcmdStatus(result.get());
}

std::string PgLink::value(const std::string& sql)
{
    if (broken()) throw lose();
    PgResultPtr result = exec(sql);
    if (!Succeeded(result.get())) throw failure(result.get());
    if (PQntuples(result.get()) != 1 || PQnfields(result.get()) != 1) throw DbError("unexpected answer to " + sql);
    return PQgetvalue(result.get(), 0, 0);
}
