#include "db/postgres/PgLink.h"

#include <atomic>
#include <utility>

namespace {

const char* const FenceName = "tolvane_fence";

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
    bool sent = !fenced || SendPlain(conn, std::string("SAVEPOINT ") + FenceName) == 1;
    for (const Command& command : commands) sent = sent && command.send(conn) == 1;
    sent = sent && (!fenced || SendPlain(conn, std::string("RELEASE SAVEPOINT ") + FenceName) == 1);
    sent = sent && PQpipelineSync(conn) == 1;
    const std::vector<Reader> ahead = std::exchange(FAhead, {});
    ++RoundTrips;
    std::vector<PgResultPtr> results;
    if (sent) results = collect(ahead.size() + commands.size() + (fenced ? 2 : 0));
    if (results.empty() || PQexitPipelineMode(conn) != 1) throw lose();
    takeAheadAnswers(results, ahead);

    std::size_t first = fenced ? 1 : 0;
    for (std::size_t at = 0; at < commands.size(); ++at) ReadAnswer(commands[at].answered, results[first + at].get());
    if (fenced && !Succeeded(results[0].get())) throw failure(results[0].get());
    for (std::size_t at = first; at < first + commands.size(); ++at) {
        if (Succeeded(results[at].get())) continue;
        PgError error = failure(results[at].get());
        if (fenced) undoFence();
        throw error;
    }
    if (fenced && !Succeeded(results.back().get())) throw failure(results.back().get());
    std::vector<PgResultPtr> answers;
    for (std::size_t at = first; at < first + commands.size(); ++at) answers.push_back(std::move(results[at]));
    return answers;
}

void PgLink::sendAhead(const Command& command)
{
    PGconn* conn = FConn.get();
    if (broken()) throw lose();
    if (PQenterPipelineMode(conn) != 1 || command.send(conn) != 1) throw lose();
    FAhead.push_back(command.answered);
}

void PgLink::settle()
{
    if (FAhead.empty()) return;
    PGconn* conn = FConn.get();
    const std::vector<Reader> ahead = std::exchange(FAhead, {});
    ++RoundTrips;
    std::vector<PgResultPtr> results;
    if (!broken() && PQpipelineSync(conn) == 1) results = collect(ahead.size());
    if (results.empty() || PQexitPipelineMode(conn) != 1) throw lose();
    takeAheadAnswers(results, ahead);
}

// The answers before the first that failed are read all the same: those
// commands ran.
void PgLink::takeAheadAnswers(std::vector<PgResultPtr>& results, const std::vector<Reader>& ahead)
{
    for (std::size_t at = 0; at < ahead.size(); ++at) ReadAnswer(ahead[at], results[at].get());
    for (std::size_t at = 0; at < ahead.size(); ++at) {
        if (!Succeeded(results[at].get())) throw PgAheadFailure(at, failure(results[at].get()));
    }
    results.erase(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(ahead.size()));
}

PgResultPtr PgLink::exchangeOne(const Command& command, bool fenced)
{
    return std::move(exchange({command}, fenced).front());
}

// Each command's result, then the end of the batch. Nothing when the link
// broke on the way.
std::vector<PgResultPtr> PgLink::collect(std::size_t count)
{
    PGconn* conn = FConn.get();
    std::vector<PgResultPtr> results;
    for (std::size_t at = 0; at < count; ++at) {
        PgResultPtr result(PQgetResult(conn));
        if (!result) return {};
        while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
        results.push_back(std::move(result));
    }
    PgResultPtr end(PQgetResult(conn));
    if (!end || PQresultStatus(end.get()) != PGRES_PIPELINE_SYNC) return {};
    return results;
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

PgResultPtr PgLink::exec(const std::string& sql)
{
    ++RoundTrips;
    return PgResultPtr(PQexec(FConn.get(), sql.c_str()));
}

void PgLink::discard(const std::string& sql) noexcept
{
    if (!broken()) exec(sql);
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
