#include "db/postgres/PgSession.h"

#include "db/AsciiText.h"
#include "db/AutoincLimit.h"
#include "db/ColumnSwitchStatement.h"
#include "db/DbValueText.h"
#include "db/RepairLock.h"
#include "db/postgres/PgColumnSwitch.h"
#include "db/postgres/PgTypes.h"
#include "db/postgres/SequenceCheck.h"
#include "db/postgres/ServerColumns.h"
#include "db/postgres/ServerRepairLock.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

const std::size_t StatementCacheSize = 64;
// Statements sent ahead before their answers are read all the same: libpq
// keeps what the server answers meanwhile (a few dozen bytes each), and the
// server what it is sent.
const std::size_t MostSentAhead = 20000;

// Parameters match by name regardless of letter case; a name given no value binds NULL.
const DbValue& ValueOf(const std::vector<DbNamedValue>& params, const std::string& name)
{
    static const DbValue none;
    for (const DbNamedValue& param : params) {
        if (EqualsIgnoringCase(param.name, name)) return param.value;
    }
    return none;
}

// The parameter "could not determine data type of parameter $n" names, 0-based.
std::optional<std::size_t> UntypedParameter(const PgError& error, std::size_t count)
{
    if (error.state() != PgState::IndeterminateType && error.state() != PgState::AmbiguousParameter) {
        return std::nullopt;
    }
    std::string_view message = error.what();
    std::size_t dollar = message.rfind('$');
    if (dollar == std::string_view::npos) return std::nullopt;
    std::size_t number = std::strtoul(message.data() + dollar + 1, nullptr, 10);
    if (number == 0 || number > count) return std::nullopt;
    return number - 1;
}

// Errors after which a statement is read afresh and tried once more: the
// catalogue changed under the names read or the statements prepared.
bool MayBeStale(const PgError& error)
{
    return error.state() == PgState::UndefinedColumn || error.state() == PgState::UndefinedTable ||
           (error.state() == "0A000" && std::string_view(error.what()).starts_with("cached plan"));
}

std::shared_ptr<const DbColumns> ColumnsOf(const PGresult* description)
{
    auto columns = std::make_shared<DbColumns>();
    for (int column = 0; column < PQnfields(description); ++column) {
        columns->names.emplace_back(PQfname(description, column));
        columns->types.push_back(ServerTypeName(PQftype(description, column)));
    }
    return columns;
}

void ReadResult(const PGresult* source, std::shared_ptr<const DbColumns> columns, DbResult& result)
{
    result = DbResult(std::move(columns));
    const int rows = PQntuples(source);
    const int fields = PQnfields(source);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < fields; ++column) AppendServerCell(result, source, row, column);
        result.endRow();
    }
}

// A lock held by another session: the server's message, and who holds what.
std::string LockMessage(const std::string& message, const std::string& table)
{
    return message + ": another session is using " + (table.empty() ? "a table the statement needs" : table);
}

// The name of the sequence in the server's message, in its double quotes.
std::string SequenceNamed(std::string_view message)
{
    const std::size_t first = message.find('"');
    const std::size_t last = message.rfind('"');
    return first < last && last != std::string_view::npos ? std::string(message.substr(first + 1, last - first - 1))
                                                          : std::string();
}

// The table as the statement spells it (MWCAS for the server's mwcas), or else as the server does.
std::string TableAsWritten(const std::string& sql, const std::string& table)
{
    for (const SqlToken& token : TokenizeSql(sql)) {
        if (token.isName() && EqualsIgnoringCase(token.value, table)) return token.value;
    }
    return table;
}

// A query object hands its parameters over in the order the statement first
// names them, so each is tried at its own position first (an insert of many
// rows has hundreds).
std::vector<std::optional<std::string>> ParamTexts(const PgStatement& text, const std::vector<Oid>& types,
                                                   const std::vector<DbNamedValue>& params)
{
    std::vector<std::optional<std::string>> values;
    values.reserve(text.paramNames.size());
    for (std::size_t param = 0; param < text.paramNames.size(); ++param) {
        const std::string& name = text.paramNames[param];
        const bool inPlace = param < params.size() && EqualsIgnoringCase(params[param].name, name);
        const DbValue& value = inPlace ? params[param].value : ValueOf(params, name);
        values.push_back(ParamText(value, types[param], text.targets[param]));
    }
    return values;
}

PgLink::Command SendPrepared(const std::string& name, const std::vector<std::optional<std::string>>& values)
{
    return [&name, &values](PGconn* conn) {
        const std::vector<const char*> texts = ParamPointers(values);
        return PQsendQueryPrepared(conn, name.c_str(), static_cast<int>(texts.size()), texts.data(), nullptr, nullptr,
                                   0);
    };
}

}  // namespace

PgSession::PgSession(PgConnPtr conn) : FLink(std::move(conn)) {}

PgSession::~PgSession()
{
    ++FOutcomesWanted;
    if (!FLevels.open() || FLink.broken()) return;
    try {
        FLink.settle();
    } catch (const std::exception&) {
        // Rolled back below, or gone with the link.
    }
    if (FLink.broken()) return;
    FLink.discard("ROLLBACK");
    try {
        putBackSequences(FSequences.rolledBack(1));
    } catch (const std::exception&) {
        // The numbers moved past stay unused.
    }
}

DbResult PgSession::query(const std::string& sql, const std::vector<DbNamedValue>& params)
{
    DbResult result;
    if (!takeQueriedAhead(sql, params, &result)) run(sql, params, &result);
    return result;
}

// A column switch writes no row: a query sent ahead stays.
void PgSession::execute(const std::string& sql, const std::vector<DbNamedValue>& params)
{
    if (FQueriedAhead && !ParseColumnSwitch(sql, TokenizeSql(sql))) FQueriedAhead.reset();
    run(sql, params, nullptr);
}

// A statement without parameters goes ahead, prepared, described and run;
// its answers are read with the next round trip.
void PgSession::queryAhead(const std::string& sql, const std::vector<DbNamedValue>& params,
                           const std::string& queryName)
{
    FQueriedAhead.reset();
    if (!FLevels.open()) return;
    refuseIfTransactionLost();
    if (FPipelined.concerns(sql)) sendPipelined();
    const Prepared* known = nullptr;
    if (auto found = FStatements.find(sql); found != FStatements.end()) known = found->second.get();
    std::optional<PgStatement> statement;
    if (!known) {
        const std::vector<SqlToken> tokens = TokenizeSql(sql);
        if (ParseColumnSwitch(sql, tokens)) return;
        reporting(sql, [&] { statement = TranslateStatement(sql, tokens, names()); });
        if (statement->changesSchema) return;
    }
    if ((known ? known->statement : *statement).paramNames.size() > 0 || FStatements.size() >= StatementCacheSize)
        return;
    QueriedAhead ahead{sql, params, std::make_shared<QueriedAhead::Answer>(), nullptr};
    sendingAhead([&] {
        if (known) {
            ahead.answer->columns = known->columns;
        } else {
            ahead.entry = preparedAheadDescribed(*statement, ahead.answer, queryName);
            known = ahead.entry.get();
        }
        const ParamValues none;
        FLink.sendAhead(PgLink::Command(SendPrepared(known->name, none).send,
                                        [answer = ahead.answer](const PGresult* rows) {
                                            ReadResult(rows, answer->columns, answer->result);
                                            answer->read = true;
                                        }),
                        queryName);
    });
    FQueriedAhead = std::move(ahead);
}

// A statement without parameters prepared and described ahead: its
// columns go into `answer`.
std::unique_ptr<PgSession::Prepared>
PgSession::preparedAheadDescribed(const PgStatement& statement, const std::shared_ptr<QueriedAhead::Answer>& answer,
                                  const std::string& queryName)
{
    auto entry = std::make_unique<Prepared>();
    entry->statement = statement;
    entry->name = "tolvane_" + std::to_string(++FNextStatement);
    const std::string& name = entry->name;
    const std::string& text = entry->statement.text;
    FLink.sendAhead([&](PGconn* conn) { return PQsendPrepare(conn, name.c_str(), text.c_str(), 0, nullptr); },
                    queryName);
    FLink.sendAhead(
        PgLink::Command([&](PGconn* conn) { return PQsendDescribePrepared(conn, name.c_str()); },
                        [answer](const PGresult* description) { answer->columns = ColumnsOf(description); }),
        queryName);
    return entry;
}

bool PgSession::takeQueriedAhead(const std::string& sql, const std::vector<DbNamedValue>& params, DbResult* result)
{
    if (!FQueriedAhead || FQueriedAhead->sql != sql || FQueriedAhead->params != params) return false;
    QueriedAhead ahead = std::move(*FQueriedAhead);
    FQueriedAhead.reset();
    if (!ahead.answer->read) reporting(sql, [&] { settleAhead(); });
    if (!ahead.answer->read) return false;  // not run after all: it runs now
    if (ahead.entry && !FStatements.contains(sql) && FStatements.size() < StatementCacheSize) {
        ahead.entry->columns = ahead.answer->columns;  // described with it
        FStatements.emplace(sql, std::move(ahead.entry));
    }
    *result = std::move(ahead.answer->result);
    return true;
}

// A statement seen before goes ahead; one seen for the first time is
// prepared and run at once, as is any statement outside a transaction.
void PgSession::executePipelined(const std::string& sql, const std::vector<DbNamedValue>& params,
                                 const std::string& queryName)
{
    FQueriedAhead.reset();
    if (FLevels.open()) {
        refuseIfTransactionLost();
        if (FPipelined.holdsOther(sql)) sendPipelined();
        if (FPipelined.hold(sql, params, queryName)) {
            if (FPipelined.full()) sendPipelined();
            return;
        }
    }
    auto found = FStatements.find(sql);
    if (!FLevels.open() || found == FStatements.end()) {
        run(sql, params, nullptr);
        return;
    }
    sendAhead(*found->second, params, queryName);
}

void PgSession::sendAhead(const Prepared& statement, const std::vector<DbNamedValue>& params,
                          const std::string& queryName)
{
    sendingAhead([&] { sendPreparedAhead(statement, params, queryName); });
}

template <typename Work>
void PgSession::sendingAhead(const Work& work)
{
    refuseIfTransactionLost();
    try {
        work();
    } catch (const DbError& error) {
        followServerTransactionState(error);
        refuseIfTransactionLost();
        throw;
    }
    if (FLink.sentAhead() >= MostSentAhead) settleAhead();
}

// A batch's statement is prepared first when it is new: ahead, with the
// types of its parameters as another batch of the same insert has them, or
// else as a statement of its own, which fails before any row is sent. Then
// it goes ahead.
void PgSession::sendPipelined()
{
    if (FPipelined.empty()) return;
    const std::string queryName = FPipelined.queryName();
    const std::string insert = FPipelined.heldStatement();
    for (const PipelinedInserts::Batch& batch : FPipelined.take()) {
        const std::string& sql = *batch.sql;
        const Prepared* statement = nullptr;
        try {
            reporting(sql, [&] {
                if (auto found = FStatements.find(sql); found != FStatements.end()) {
                    statement = found->second.get();
                    return;
                }
                const PgStatement translated = TranslateStatement(sql, TokenizeSql(sql), names());
                statement = preparedAhead(sql, translated, insert, queryName);
                if (statement) return;
                statement = &prepared(sql, translated, batch.params);
                noteParamTypes(insert, *statement);
            });
        } catch (const DbError& error) {
            if (error.namesStatement()) throw;
            throw DbError::OfStatement(queryName, error.what());
        }
        sendAhead(*statement, batch.params, queryName);
    }
}

void PgSession::noteParamTypes(const std::string& insert, const Prepared& statement)
{
    std::unordered_map<std::string, Oid>& types = FInsertParamTypes[insert];
    for (std::size_t param = 0; param < statement.paramTypes.size(); ++param)
        types[AsciiLower(PipelinedInserts::HeldParamName(statement.statement.paramNames[param]))] =
            statement.paramTypes[param];
}

const PgSession::Prepared* PgSession::preparedAhead(const std::string& sql, const PgStatement& statement,
                                                    const std::string& insert, const std::string& queryName)
{
    if (FStatements.size() >= StatementCacheSize) return nullptr;
    std::optional<std::vector<Oid>> types;
    if (auto known = FInsertParamTypes.find(insert); known != FInsertParamTypes.end()) {
        types.emplace();
        for (const std::string& name : statement.paramNames) {
            auto type = known->second.find(AsciiLower(PipelinedInserts::HeldParamName(name)));
            if (type == known->second.end()) {
                types.reset();
                break;
            }
            types->push_back(type->second);
        }
    }
    if (!types) types = columnTypesOf(sql, statement);
    if (!types) return nullptr;
    std::unique_ptr<Prepared> entry = typedEntry(statement, std::move(*types));
    for (const PgLink::Command& command : preparing(*entry)) FLink.sendAhead(command, queryName);
    return FStatements.emplace(sql, std::move(entry)).first->second.get();
}

// Where every parameter is a value an insert writes into a column, the
// server gives each the column's type: so it is known without asking.
std::optional<std::vector<Oid>> PgSession::columnTypesOf(const std::string& sql, const PgStatement& statement)
{
    const std::vector<SqlToken> tokens = TokenizeSql(sql);
    if (tokens.empty() || !tokens[0].isKeyword("insert")) return std::nullopt;
    for (const SqlToken& token : tokens)
        if (token.isKeyword("returning")) return std::nullopt;
    std::vector<Oid> types;
    for (const std::optional<ParamTarget>& target : statement.targets) {
        const std::optional<unsigned> type = target ? names().columnType(target->table, target->column) : std::nullopt;
        if (!type) return std::nullopt;
        types.push_back(*type);
    }
    return types;
}

std::unique_ptr<PgSession::Prepared> PgSession::typedEntry(const PgStatement& statement, std::vector<Oid> types)
{
    auto entry = std::make_unique<Prepared>();
    entry->statement = statement;
    entry->name = "tolvane_" + std::to_string(++FNextStatement);
    entry->paramTypes = std::move(types);
    entry->columns = std::make_shared<DbColumns>();  // an insert answers no rows
    entry->identityParams = identityParamsOf(statement);
    return entry;
}

// The statement's preparation with its parameters' types, and the reads of
// the floors of the sequences it writes into that are not known yet.
std::vector<PgLink::Command> PgSession::preparing(const Prepared& entry)
{
    std::vector<PgLink::Command> commands = {[&entry](PGconn* conn) {
        return PQsendPrepare(conn, entry.name.c_str(), entry.statement.text.c_str(),
                             static_cast<int>(entry.paramTypes.size()), entry.paramTypes.data());
    }};
    for (const IdentityParam& identity : entry.identityParams)
        if (auto read = FSequences.floorRead(identity.sequence)) commands.push_back(std::move(*read));
    return commands;
}

// A new insert whose parameters' types are known (columnTypesOf) is
// prepared and run in one round trip.
void PgSession::runTypedInsert(const std::string& sql, const PgStatement& statement, std::vector<Oid> types,
                               const std::vector<DbNamedValue>& params, DbResult* result)
{
    std::unique_ptr<Prepared> entry = typedEntry(statement, std::move(types));
    std::vector<PgLink::Command> commands = preparing(*entry);
    const ParamValues values = ParamTexts(entry->statement, entry->paramTypes, params);
    for (PgLink::Command& advance : advancesFor(*entry, values)) commands.push_back(std::move(advance));
    commands.push_back(SendPrepared(entry->name, values));
    const std::vector<PgResultPtr> answers = FLink.exchange(commands, fenced());
    if (result) ReadResult(answers.back().get(), entry->columns, *result);
    if (FStatements.size() >= StatementCacheSize) forgetSchema();
    FStatements.emplace(sql, std::move(entry));
}

// Each answer goes into its result as it is read: thousands of look-ups
// never wait together in libpq's form.
void PgSession::runPreparedEach(const Prepared& statement, const std::vector<std::vector<DbNamedValue>>& paramSets,
                                std::size_t first, std::vector<DbResult>& results)
{
    std::vector<ParamValues> values;
    values.reserve(paramSets.size() - first);
    for (std::size_t at = first; at < paramSets.size(); ++at)
        values.push_back(ParamTexts(statement.statement, statement.paramTypes, paramSets[at]));
    std::vector<PgLink::Command> commands;
    commands.reserve(values.size());
    for (std::size_t at = 0; at < values.size(); ++at) {
        for (PgLink::Command& advance : advancesFor(statement, values[at])) commands.push_back(std::move(advance));
        DbResult& result = results[first + at];
        commands.emplace_back(
            SendPrepared(statement.name, values[at]).send,
            [&result, &statement](const PGresult* answer) { ReadResult(answer, statement.columns, result); }, false);
    }
    FLink.exchange(commands, fenced());
}

void PgSession::sendPreparedAhead(const Prepared& statement, const std::vector<DbNamedValue>& params,
                                  const std::string& queryName)
{
    const ParamValues values = ParamTexts(statement.statement, statement.paramTypes, params);
    for (const PgLink::Command& advance : advancesFor(statement, values)) FLink.sendAhead(advance, queryName);
    FLink.sendAhead(SendPrepared(statement.name, values), queryName);
}

void PgSession::settleAhead()
{
    try {
        FLink.settle();
    } catch (const PgAheadFailure& failure) {
        throw aheadFailure(failure);
    } catch (const DbError& error) {
        followServerTransactionState(error);
        refuseIfTransactionLost();
        throw;
    }
}

DbError PgSession::aheadFailure(const PgAheadFailure& failure)
{
    FStatements.clear();  // one prepared ahead may be missing: each is prepared afresh under a new name
    return lostAhead(failure.tag(), failure.what(), failure.state());
}

DbError PgSession::lostAhead(const std::string& queryName, const std::string& serverMessage, const std::string& state)
{
    FSequences.forgetFloors();
    const std::string message = state == PgState::LockTimeout ? LockMessage(serverMessage, "") : serverMessage;
    // A statement of its own (a savepoint) names no query.
    return FLevels.lose(queryName.empty() ? DbError(message) : DbError::OfStatement(queryName, message));
}

void PgSession::executeRefusable(const std::string& sql, const std::vector<DbNamedValue>& params,
                                 const std::string& queryName, const std::function<void(bool inserted)>& inserted)
{
    FQueriedAhead.reset();
    auto found = FStatements.find(sql);
    if (!FLevels.open() || !FRefusablesGoingIn.contains(sql) || found == FStatements.end()) {
        DbSession::executeRefusable(sql, params, queryName, [&](bool went) {  // waits for its answer
            if (went && FLevels.open()) FRefusablesGoingIn.insert(sql);
            inserted(went);
        });
        return;
    }
    refuseIfTransactionLost();
    if (FPipelined.concerns(sql)) sendPipelined();
    const Prepared& statement = *found->second;
    sendingAhead([&] {
        const ParamValues values = ParamTexts(statement.statement, statement.paramTypes, params);
        for (const PgLink::Command& advance : advancesFor(statement, values)) FLink.sendAhead(advance, queryName);
        FLink.sendAheadUndoable(
            SendPrepared(statement.name, values),
            [this, inserted, queryName, wanted = FOutcomesWanted](const PgError* refused) {
                if (wanted != FOutcomesWanted) return;  // its level is being rolled back
                if (refused && refused->kind() != DbErrorKind::Constraint) {
                    lostAhead(queryName, refused->what(), refused->state());
                    return;
                }
                inserted(!refused);
            },
            queryName);
    });
}

void PgSession::awaitOutcomes()
{
    refuseIfTransactionLost();
    settleAhead();
    refuseIfTransactionLost();
}

// An Autoinc column's sequence that has given out its largest number fails
// with the server's words for the sequence; the column's own words name the
// table and the column. The look-up runs where the statement failed, its
// transaction going on after it.
void PgSession::throwIfAutoincUsedUp(const std::string& sql, const PgError& error)
{
    std::optional<ServerColumn> identity;
    try {
        identity = FindIdentityOfSequence(FLink, SequenceNamed(error.what()), fenced());
    } catch (const DbError&) {
        return;  // the server's own message stands
    }
    if (identity) throw DbError(AutoincUsedUpMessage(TableAsWritten(sql, identity->table), identity->column));
}

template <typename Work>
void PgSession::reporting(const std::string& sql, const Work& work)
{
    refuseIfTransactionLost();
    try {
        work();
        FLevels.refuseIfLost();  // an insert read meanwhile failed otherwise than by a refusal
    } catch (const PgAheadFailure& failure) {
        throw aheadFailure(failure);
    } catch (const PgError& error) {
        followServerTransactionState(error);
        refuseIfTransactionLost();
        if (error.state() == PgState::LockTimeout) {
            std::vector<SqlToken> tokens = TokenizeSql(sql);
            auto change = ParseColumnSwitch(sql, tokens);
            throw DbError(LockMessage(error.what(), change ? change->table : ""));
        }
        if (error.state() == PgState::SequenceUsedUp) throwIfAutoincUsedUp(sql, error);
        throw;
    } catch (const DbError& error) {
        followServerTransactionState(error);
        refuseIfTransactionLost();
        throw;
    }
}

void PgSession::run(const std::string& sql, const std::vector<DbNamedValue>& params, DbResult* result)
{
    if (FPipelined.concerns(sql)) sendPipelined();
    reporting(sql, [&] {
        try {
            runOnce(sql, params, result);
        } catch (const PgError& error) {
            if (!MayBeStale(error) || FLink.broken()) throw;
            forgetSchema();  // another session may have changed the catalogue: read it afresh, once
            runOnce(sql, params, result);
        }
    });
}

// A statement seen for the first time is prepared; then every run goes in
// one round trip.
std::vector<DbResult> PgSession::queryEach(const std::string& sql,
                                           const std::vector<std::vector<DbNamedValue>>& paramSets)
{
    if (FPipelined.concerns(sql)) sendPipelined();
    std::vector<DbResult> results(paramSets.size());
    if (paramSets.empty()) return results;
    bool prepares = FStatements.contains(sql);
    if (!prepares) reporting(sql, [&] { prepares = prepareOnly(sql, paramSets.front()); });
    if (!prepares) {  // a statement the engine does not prepare
        for (std::size_t at = 0; at < paramSets.size(); ++at) run(sql, paramSets[at], &results[at]);
        return results;
    }
    reporting(sql, [&] {
        try {
            runPreparedEach(*FStatements.find(sql)->second, paramSets, 0, results);
        } catch (const PgError& error) {
            if (!MayBeStale(error) || FLink.broken()) throw;
            forgetSchema();  // another session may have changed the catalogue: one at a time, read afresh
            for (std::size_t at = 0; at < paramSets.size(); ++at) runOnce(sql, paramSets[at], &results[at]);
        }
    });
    return results;
}

bool PgSession::prepareOnly(const std::string& sql, const std::vector<DbNamedValue>& params)
{
    std::vector<SqlToken> tokens = TokenizeSql(sql);
    if (ParseColumnSwitch(sql, tokens)) return false;
    PgStatement statement = TranslateStatement(sql, tokens, names());
    if (statement.changesSchema) return false;
    prepared(sql, statement, params);
    return true;
}

void PgSession::runOnce(const std::string& sql, const std::vector<DbNamedValue>& params, DbResult* result)
{
    if (auto found = FStatements.find(sql); found != FStatements.end()) {
        runPrepared(*found->second, params, result);  // in one round trip with the statements sent ahead
        return;
    }
    std::vector<SqlToken> tokens = TokenizeSql(sql);
    if (auto change = ParseColumnSwitch(sql, tokens)) {
        runColumnSwitch(*change);
        return;
    }
    PgStatement statement = TranslateStatement(sql, tokens, names());
    if (statement.changesSchema) {
        runSchemaChange(statement, params);
        return;
    }
    if (statement.paramNames.empty()) {
        prepared(sql, statement, params, true, result);  // and run, in the same round trip
        return;
    }
    if (auto types = columnTypesOf(sql, statement)) {
        runTypedInsert(sql, statement, std::move(*types), params, result);
        return;
    }
    runPrepared(prepared(sql, statement, params), params, result);
}

// Prepares the statement and reads the types the server gave its
// parameters and its result columns, and where each identity sequence it
// writes into stands, in one round trip; a statement without parameters
// may run in it too (`run`), its result read into `ran`. Where the server cannot tell
// a parameter's type from the statement ("$1 IS NULL"), the parameter takes
// the type of its value and the statement is prepared again.
PgSession::Prepared& PgSession::prepared(const std::string& sql, const PgStatement& statement,
                                         const std::vector<DbNamedValue>& params, bool run, DbResult* ran)
{
    if (FStatements.size() >= StatementCacheSize) forgetSchema();
    auto entry = std::make_unique<Prepared>();
    entry->statement = statement;
    entry->name = "tolvane_" + std::to_string(++FNextStatement);
    entry->identityParams = identityParamsOf(statement);
    std::vector<Oid> types(statement.paramNames.size(), 0);
    std::vector<PgResultPtr> answers;
    const ParamValues none;  // of a statement that runs at once
    for (;;) {
        const std::string& name = entry->name;
        std::vector<PgLink::Command> commands = {
            [&](PGconn* conn) {
                return PQsendPrepare(conn, name.c_str(), statement.text.c_str(), static_cast<int>(types.size()),
                                     types.data());
            },
            [&](PGconn* conn) { return PQsendDescribePrepared(conn, name.c_str()); }};
        for (const IdentityParam& identity : entry->identityParams)
            if (auto read = FSequences.floorRead(identity.sequence)) commands.push_back(std::move(*read));
        if (run) commands.push_back(SendPrepared(name, none));
        try {
            answers = FLink.exchange(commands, fenced());
            break;
        } catch (const PgError& error) {
            std::optional<std::size_t> untyped = UntypedParameter(error, types.size());
            if (!untyped || types[*untyped] != 0) throw;
            types[*untyped] = TypeOfValue(ValueOf(params, statement.paramNames[*untyped]));
        }
    }
    const PGresult* description = answers[1].get();
    for (int param = 0; param < PQnparams(description); ++param)
        entry->paramTypes.push_back(PQparamtype(description, param));
    entry->columns = ColumnsOf(description);
    if (ran) ReadResult(answers.back().get(), entry->columns, *ran);
    return *FStatements.emplace(sql, std::move(entry)).first->second;
}

// The parameters written into identity columns, with their sequences.
std::vector<PgSession::IdentityParam> PgSession::identityParamsOf(const PgStatement& statement)
{
    std::vector<IdentityParam> identities;
    for (std::size_t param = 0; param < statement.targets.size(); ++param) {
        const std::optional<ParamTarget>& target = statement.targets[param];
        if (!target) continue;
        if (auto sequence = names().identitySequence(target->table, target->column))
            identities.push_back({param, *sequence});
    }
    return identities;
}

void PgSession::runPrepared(const Prepared& statement, const std::vector<DbNamedValue>& params, DbResult* result)
{
    const ParamValues values = ParamTexts(statement.statement, statement.paramTypes, params);
    std::vector<PgLink::Command> commands = advancesFor(statement, values);
    commands.push_back(SendPrepared(statement.name, values));
    std::vector<PgResultPtr> answers = FLink.exchange(commands, fenced());
    if (result) ReadResult(answers.back().get(), statement.columns, *result);
}

// One advance per sequence, past the largest number the values write into it.
std::vector<PgLink::Command> PgSession::advancesFor(const Prepared& statement, const ParamValues& values)
{
    std::vector<std::pair<const std::string*, std::int64_t>> largest;
    for (const IdentityParam& identity : statement.identityParams) {
        const std::optional<std::string>& text = values[identity.param];
        const std::optional<std::int64_t> number = text ? ParseWholeNumber(*text) : std::nullopt;
        if (!number) continue;
        auto known = std::find_if(largest.begin(), largest.end(),
                                  [&](const auto& entry) { return *entry.first == identity.sequence; });
        if (known == largest.end()) {
            largest.emplace_back(&identity.sequence, *number);
        } else {
            known->second = std::max(known->second, *number);
        }
    }
    std::vector<PgLink::Command> advances;
    for (const auto& [sequence, number] : largest)
        if (auto advance = FSequences.advancePast(*sequence, number)) advances.push_back(std::move(*advance));
    return advances;
}

void PgSession::runSchemaChange(const PgStatement& statement, const std::vector<DbNamedValue>& params)
{
    std::vector<std::optional<std::string>> values;
    for (const std::string& name : statement.paramNames) {
        values.push_back(ParamText(ValueOf(params, name), PgType::Unknown, std::nullopt));
    }
    forgetSchema();
    FLink.exchangeOne(QueryCommand(statement.text, values), fenced());
}

// The switch runs in a transaction of its own, or a savepoint inside ours,
// so that it takes effect whole or not at all; what it did is noted at the
// level that holds it then.
// Inside a transaction, the switch of an identity column the catalogue
// names waits for nothing (QuickServerColumnSwitch).
void PgSession::runColumnSwitch(const ColumnSwitch& change)
{
    ServerSwitchOutcome outcome;
    std::optional<ServerSwitchOutcome> quick;
    if (FLevels.open()) {
        if (auto identity = names().identityColumn(change.table, change.oldName))
            quick = QuickServerColumnSwitch(FLink, change, *identity, FSwitched, FSequences);
    }
    if (quick) {
        outcome = *quick;
    } else {
        outcome = runColumnSwitchInLevel(change);
    }
    if (outcome.catalogueChanged) forgetSchema();
    if (outcome.note == ServerSwitchOutcome::Note::Switched)
        FSwitched.switched(outcome.table, outcome.column, FLevels.depth());
    if (outcome.note == ServerSwitchOutcome::Note::SwitchedBack) FSwitched.switchedBack(outcome.table, outcome.column);
}

ServerSwitchOutcome PgSession::runColumnSwitchInLevel(const ColumnSwitch& change)
{
    BeginTransaction();
    ServerSwitchOutcome outcome;
    try {
        try {
            outcome = RunServerColumnSwitch(FLink, change, FSwitched, FSequences);
        } catch (const PgAheadFailure& failure) {
            throw aheadFailure(failure);
        }
    } catch (const DbError&) {
        try {
            Rollback();
        } catch (const DbError&) {
            // The switch's own error is the one to report.
        }
        forgetSchema();
        throw;
    }
    Commit();
    return outcome;
}

void PgSession::forgetSchema()
{
    FNames.reset();
    FInsertParamTypes.clear();
    if (FStatements.empty()) return;
    FStatements.clear();
    FLink.discard("DEALLOCATE ALL");
}

const NameCatalogue& PgSession::names()
{
    if (!FNames) FNames.emplace(ReadNameCatalogue(FLink, fenced()));
    return *FNames;
}

// The catalogue, which the run's first statement needs, is read in the same round trip.
void PgSession::LockForRepair()
{
    refuseIfTransactionLost();
    sendPipelined();
    if (!FNames) {
        FLink.sendAhead(PgLink::Command(QueryCommand(NameCatalogueQuery).send,
                                        [this](const PGresult* rows) { FNames.emplace(NameCatalogueOf(rows)); }));
    }
    bool taken = false;
    try {
        taken = TryServerRepairLock(FLink, fenced());
    } catch (const PgAheadFailure& failure) {
        throw aheadFailure(failure);
    } catch (const DbError& error) {
        followServerTransactionState(error);
        throw;
    }
    if (!taken) throw DbError(lockHeldMessage());
}

void PgSession::resolveLostCommit()
{
    const CommitOutcome outcome = WhatBecameOf(FLink.get(), FNoted);
    const std::string cause = LinkMessage(FLink.get());
    FSequences.forgetFloors();
    try {
        ThrowLostCommit(outcome, cause.empty() ? "the server gave no answer" : cause);
    } catch (const DbCommitKept&) {
        FSwitched.committed(FLevels.depth());
        FSequences.committed(FLevels.depth());
        FLevels.left();  // committed: no level is left to roll back
        throw;
    } catch (const DbError& error) {
        FLevels.lose(error);  // the caller's rollback counts the level off
        throw;
    }
}

std::string PgSession::lockHeldMessage()
{
    std::string holder;
    try {
        holder = ServerRepairLockHolder(FLink, fenced());
    } catch (const DbError& error) {
        // Who holds it is a courtesy: the refusal stands without it.
        followServerTransactionState(error);
    }
    return holder.empty() ? std::string(RepairLockedMessage) : std::string(RepairLockedMessage) + " " + holder;
}

void PgSession::UnlockForRepair() noexcept
{
    // A link that broke or a transaction the server ended: the lock goes
    // with the session.
    if (FLink.broken() || FLevels.lost()) return;
    try {
        sendPipelined();
        settleAhead();
        ReleaseServerRepairLock(FLink, fenced());
    } catch (const std::exception&) {
        // Released when the session ends.
    }
}

std::unique_ptr<DbStructureCheck> PgSession::StartStructureCheck(DbCheckDepth)
{
    refuseIfTransactionLost();
    sendPipelined();
    settleAhead();
    const auto started = std::chrono::steady_clock::now();
    try {
        std::vector<DbDamage> damage = CheckIdentitySequences(FLink, fenced());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return std::make_unique<AnsweredStructureCheck>(std::move(damage), seconds);
    } catch (const DbError& error) {
        followServerTransactionState(error);
        throw;
    }
}

std::string PgSession::ColumnType(const std::string& table, const std::string& column)
{
    refuseIfTransactionLost();
    sendPipelined();
    settleAhead();
    try {
        const ServerColumn found = FindServerColumn(FLink, table, column, fenced());
        return FSwitched.contains(found.table, found.column) ? "integer" : found.engineType();
    } catch (const DbError& error) {
        followServerTransactionState(error);
        throw;
    }
}

bool PgSession::MayInsertInto(const std::string& table)
{
    refuseIfTransactionLost();
    sendPipelined();
    settleAhead();
    try {
        return MayInsertIntoTable(FLink, table, fenced());
    } catch (const DbError& error) {
        followServerTransactionState(error);
        throw;
    }
}

// A level begins ahead, with the next statement that waits for its answer.
// The outermost notes its transaction's id, which tells afterwards what
// became of it should the answer to its COMMIT be lost.
void PgSession::BeginTransaction()
{
    FQueriedAhead.reset();
    refuseIfTransactionLost();
    sendPipelined();
    try {
        if (FLevels.depth() == 0) {
            FNoted = {"", PQbackendPID(FLink.get())};
            sendAheadPlain("BEGIN");
            FLink.sendAhead(PgLink::Command(QueryCommand("SELECT txid_current()").send, [this](const PGresult* id) {
                if (PQntuples(id) == 1) FNoted.transactionId = PQgetvalue(id, 0, 0);
            }));
        } else {
            sendAheadPlain(FLevels.beginStatement("BEGIN"));
        }
    } catch (const DbError& error) {
        followServerTransactionState(error);
        throw;
    }
    FLevels.entered();
}

// A transaction that is always rolled back never reaches the server's data
// (and needs no id: it is never committed).
void PgSession::BeginRehearsal()
{
    FLevels.checkCanRehearse();
    refuseIfTransactionLost();
    sendPipelined();
    sendAheadPlain(FLevels.beginStatement("BEGIN"));
    FLevels.entered();
    FSequences.rehearse(true);
}

void PgSession::sendAheadPlain(const std::string& sql) { FLink.sendAhead(QueryCommand(sql)); }

// The outermost COMMIT goes as a statement of its own once what was sent
// ahead is answered (and so the transaction's id known). A COMMIT of a
// transaction the server has aborted succeeds with the status ROLLBACK:
// that is an error, and the caller rolls back. An inner level's release
// goes ahead.
void PgSession::Commit()
{
    FQueriedAhead.reset();
    FLevels.checkCanCommit();
    refuseIfTransactionLost();
    sendPipelined();
    if (FLevels.depth() > 1) {
        sendAheadPlain(FLevels.commitStatement());
        committed();
        return;
    }
    settleAhead();
    std::string status;
    try {
        status = FLink.run(FLevels.commitStatement());
    } catch (const DbError& error) {
        if (FLink.broken()) resolveLostCommit();
        followServerTransactionState(error);
        refuseIfTransactionLost();
        throw;
    }
    if (status != "COMMIT")
        throw FLevels.lose(DbError("The server rolled the transaction back instead of committing it"));
    committed();
}

void PgSession::committed()
{
    if (FLevels.depth() == 1) FRefusablesGoingIn.clear();
    FSwitched.committed(FLevels.depth());
    FSequences.committed(FLevels.depth());
    FLevels.left();
}

// Once the server has ended our transaction (or the link is gone, and the
// transaction with it), rolling back a level only counts it off; the last
// level ends the lost state. A transaction the server has only aborted
// (after a statement sent ahead failed) is rolled back on the server, and
// once its level is undone the levels around it go on.
void PgSession::Rollback()
{
    FLevels.checkCanRollBack();
    FQueriedAhead.reset();
    FPipelined.drop();  // rows held back belong to the innermost level
    ++FOutcomesWanted;  // the outcomes of its inserts interest no one now
    FRefusablesGoingIn.clear();
    FSwitched.rolledBack(FLevels.depth());
    try {
        settleAhead();
    } catch (const DbError&) {
        // What was sent ahead is rolled back now; a link that broke is seen below.
    }
    const std::vector<PgLink::Command> putBacks = FSequences.rolledBack(FLevels.depth());
    if (FLevels.depth() == 1) FSequences.rehearse(false);
    const PGTransactionStatusType server = FLink.broken() ? PQTRANS_UNKNOWN : PQtransactionStatus(FLink.get());
    const bool aborted = server == PQTRANS_INERROR;
    if (!FLevels.lost() || aborted) {
        try {
            FLink.run(FLevels.rollbackStatement());
        } catch (const DbError& error) {
            if (!FLink.broken()) {
                followServerTransactionState(error);
                if (FLevels.lost()) FLevels.left();  // ended all the same
                throw;
            }
        }
        if (aborted) FLevels.recover();
    }
    FLevels.left();
    putBackSequences(putBacks);
}

// After the rollback the server holds the levels around it, or none: inside
// them the put-backs are fenced, so that one that fails leaves them usable.
void PgSession::putBackSequences(const std::vector<PgLink::Command>& putBacks)
{
    if (putBacks.empty() || FLink.broken()) return;
    const PGTransactionStatusType server = PQtransactionStatus(FLink.get());
    if (server != PQTRANS_IDLE && server != PQTRANS_INTRANS) return;
    try {
        FLink.exchange(putBacks, server == PQTRANS_INTRANS);
    } catch (const DbError& error) {
        followServerTransactionState(error);
        throw;
    }
}

// Outside a transaction nothing is lost: a broken link fails every later
// statement by itself.
void PgSession::followServerTransactionState(const DbError& error)
{
    FSequences.forgetFloors();  // an advance counted may not have run
    FLevels.followEngine(error,
                         [this] { return FLink.broken() || PQtransactionStatus(FLink.get()) != PQTRANS_INTRANS; });
}

void PgSession::refuseIfTransactionLost() const
{
    FLevels.refuseIfLost();
    if (FLink.broken()) throw DbError(LostLinkMessage(LinkMessage(FLink.get())));
}
