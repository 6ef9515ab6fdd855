// A query object: one statement made of lines, named parameters, and a
// read-only result taken whole when the query is opened.
#pragma once

#include "db/DbEngine.h"
#include "db/DbError.h"
#include "db/DbValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TDbConnection;

class TDbQuery {
public:
    TDbQuery(std::string name, TDbConnection& connection, std::vector<std::string> sqlLines = {});
    ~TDbQuery();
    TDbQuery(const TDbQuery&) = delete;
    TDbQuery& operator=(const TDbQuery&) = delete;

    const std::string& Name() const { return FName; }
    TDbConnection& Connection() const { return FConnection; }

    // Replaces the statement (closing the query). Each line is sent followed
    // by CR LF, the last line too.
    void SetSql(std::vector<std::string> lines);
    const std::vector<std::string>& SqlLines() const { return FSqlLines; }
    const std::string& SqlText() const { return FSqlText; }

    // Parameters, by name (letter case ignored). A declared type stays; an
    // undeclared parameter takes the kind of the first value given to it and
    // later values are converted to that kind.
    void DeclareParam(const std::string& name, DbParamType type);
    void SetParam(const std::string& name, const std::string& text);
    void SetParam(const std::string& name, const char* text) { SetParam(name, std::string(text)); }
    void SetParam(const std::string& name, std::int32_t value);
    void SetParam(const std::string& name, const DbDateTime& value);

    // Runs the statement with the current parameter values (connecting on
    // demand) and keeps its whole result, positioned on the first row.
    // Opening an open query does nothing.
    void Open();
    // For a query opened soon, after others that only read: lets the
    // engine start on it now (DbSession::queryAhead), so that its result
    // comes with theirs. Does nothing to an open query.
    void OpenAhead();
    void Close();  // closing a closed query does nothing
    // Reads ahead: runs the query now for each of `values` of the parameter
    // `name` (converted as SetParam converts them), in that order and in as
    // few round trips as the engine can, and keeps the results. An Open whose
    // parameter values are those of the next result kept takes that result
    // instead of running the query; any other Open drops what is kept. For
    // a loop that looks rows up one at a time in an order known in advance.
    // A failure of any of them is reported here. A disconnect drops what is kept.
    void ReadAhead(const std::string& name, const std::vector<std::int32_t>& values);
    // The results read ahead that no Open has taken yet.
    std::size_t ReadAheadLeft() const { return FAhead.size() - FAheadTaken; }
    bool Active() const { return FResult.has_value(); }

    // Runs the statement afresh with the current parameter values; a result
    // it yields is dropped at once.
    void ExecSQL();
    // For a statement whose failure ends the work of its transaction anyway
    // (the transaction is then rolled back): ExecSQL goes on without
    // waiting for the engine's answer where the engine can, and a failure
    // is reported by a later statement on the connection or by the commit,
    // naming this query (DbSession::executePipelined).
    void SetPipelined(bool pipelined) { FPipelined = pipelined; }
    // For an insert whose refusal by a constraint the caller passes over:
    // runs the statement as ExecSQL does, but a refused row is no error:
    // `inserted` learns whether the row went in, maybe only with a later
    // statement on the connection, at the latest by AwaitOutcomes
    // (DbSession::executeRefusable). Any other failure is an error, reported
    // at once or by a later call, naming this query.
    void ExecSQLUnlessRefused(const std::function<void(bool inserted)>& inserted);
    void AwaitOutcomes();

    // Navigation over the open result.
    int RecordCount() const;
    void First();
    void Next();
    bool Eof() const;
    int RecNo() const;       // current row, 0-based; 0 for an empty result
    void SetRecNo(int row);  // for grids that follow the user's clicks

    // The current row's value by column name (letter case ignored). As text:
    // trailing spaces removed, integers as decimal digits, empty for NULL and
    // for an empty result. As integer: 0 for NULL and for an empty result.
    std::string FieldAsText(const std::string& column) const;
    std::int32_t FieldAsInteger(const std::string& column) const;
    bool FieldIsNull(const std::string& column) const;  // true for an empty result too

    // Column access by position, for grids.
    int FieldCount() const;
    const std::string& FieldName(int column) const;
    int FieldDisplayWidth(int column) const;            // declared width in characters, 0 when none
    std::string CellAsText(int row, int column) const;  // empty for NULL
    bool CellIsNull(int row, int column) const;

private:
    friend class TDbConnection;
    void CloseByConnection()
    {
        FResult.reset();
        DropReadAhead();
    }

    // One parameter: its name as first written in the statement, its kind, and what is bound.
    struct Param {
        const std::string& name;
        DbParamType& type;
        DbValue& value;
    };

    const DbResult& Result() const;
    void DropReadAhead();
    int ColumnIndex(const std::string& column) const;
    Param FindParam(const std::string& name);
    void ScanParams();
    // Raises "<query name>: <message>", of the kind of the error it reports.
    [[noreturn]] void Fail(const std::string& message, DbErrorKind kind = DbErrorKind::Other) const;
    // The same for an engine's error; one that names its statement already goes on as it is.
    [[noreturn]] void Fail(const DbError& error) const;

    std::string FName;
    TDbConnection& FConnection;
    std::vector<std::string> FSqlLines;
    std::string FSqlText;  // the lines as sent, made once per statement rather than per run
    // The parameters in the form the engine binds them, handed over as they
    // stand on every run, and the kind of each.
    std::vector<DbNamedValue> FParams;
    std::vector<DbParamType> FParamTypes;
    std::optional<DbResult> FResult;
    // Each column name looked up on the columns of the result, with its
    // index: a pass asks for the same few names on every row, and the next
    // result of the same statement shares its columns.
    struct ColumnLookup {
        std::string name;
        int index;
    };
    mutable std::shared_ptr<const DbColumns> FLookupColumns;
    mutable std::vector<ColumnLookup> FLookups;
    int FRow = 0;
    bool FEof = true;
    bool FConnectionGone = false;  // set when the connection is destroyed first
    bool FPipelined = false;
    // Read ahead: the parameter values of each result kept, and how many Open has taken.
    std::vector<std::vector<DbNamedValue>> FAheadParams;
    std::vector<DbResult> FAhead;
    std::size_t FAheadTaken = 0;
};
