/*
 * Binds values to the parameters of one statement, runs it through the connection's session and
 * walks the result held in memory. Setting the statement scans it for parameters, SetParam
 * converts and stores their values, and Open either takes the next result read ahead or runs the
 * query. The field readers share the current row FRow and find their column through ColumnIndex.
 * The session is fetched for each run and not kept, since a disconnect may have ended it. Engine
 * errors from a run go through Fail, which adds the query's name where none is given yet.
 */
#include "db/TDbQuery.h"

#include "db/AsciiText.h"
#include "db/DbError.h"
#include "db/DbValueText.h"
#include "db/SqlLexer.h"
#include "db/SqlLines.h"
#include "db/TDbConnection.h"

#include <cctype>
#include <limits>

namespace {

bool FitsInt32(std::int64_t number)
{
    return number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max();
}

// The width written in parentheses after the type name: 40 for "char(40)".
int DeclaredWidth(const std::string& type)
{
    // Only the digits straight after the parenthesis count: "char(40)" gives 40, "numeric(10,2)"
    // gives 10.
    std::size_t open = type.find('(');
    if (open == std::string::npos) return 0;
    int width = 0;
    for (std::size_t i = open + 1; i < type.size() && std::isdigit(static_cast<unsigned char>(type[i])); ++i) {
        width = width * 10 + (type[i] - '0');
        // Stops long before int could overflow: width is at most 1000000 before a step, so at most
        // 10000009 after it.
        if (width > 1000000) break;
    }
    return width;
}

}  // namespace

// FSqlText is built from the member FSqlLines, which must stay declared before it. Attach comes
// last, so that a scan that throws leaves the connection no pointer to a query that was never
// made.
TDbQuery::TDbQuery(std::string name, TDbConnection& connection, std::vector<std::string> sqlLines)
    : FName(std::move(name)), FConnection(connection), FSqlLines(std::move(sqlLines)), FSqlText(JoinSqlLines(FSqlLines))
{
    ScanParams();
    FConnection.Attach(this);
}

TDbQuery::~TDbQuery()
{
    // When the connection went first, FConnection refers to a destroyed object and must not be
    // touched.
    if (!FConnectionGone) FConnection.Detach(this);
}

void TDbQuery::SetSql(std::vector<std::string> lines)
{
    Close();
    // Open matches kept results by parameter values alone, so results of the old statement could
    // otherwise be handed out for the new one.
    DropReadAhead();
    FSqlLines = std::move(lines);
    FSqlText = JoinSqlLines(FSqlLines);
    ScanParams();
}

// The parameters are the :name tokens outside texts and quoted names; a name
// written more than once is one parameter.
void TDbQuery::ScanParams()
{
    std::vector<DbNamedValue> params;
    for (const SqlToken& token : TokenizeSql(FSqlText)) {
        if (token.kind != SqlToken::Parameter) continue;
        bool known = false;
        for (const DbNamedValue& param : params) known = known || EqualsIgnoringCase(param.name, token.value);
        if (!known) params.push_back(DbNamedValue{token.value, {}});
    }
    // The two lists run in step by index. Values and declared types are lost with the old
    // statement, even for a name that occurs in both.
    FParams = std::move(params);
    FParamTypes.assign(FParams.size(), DbParamType::Unknown);
}

// The returned Param refers into FParams and FParamTypes, so assigning to its type or value
// changes the query itself. It is good only until the next ScanParams.
TDbQuery::Param TDbQuery::FindParam(const std::string& name)
{
    // A pass names each parameter as its statement does, once per row.
    for (std::size_t i = 0; i < FParams.size(); ++i) {
        if (FParams[i].name == name) return Param{FParams[i].name, FParamTypes[i], FParams[i].value};
    }
    for (std::size_t i = 0; i < FParams.size(); ++i) {
        if (EqualsIgnoringCase(FParams[i].name, name)) return Param{FParams[i].name, FParamTypes[i], FParams[i].value};
    }
    Fail("Parameter '" + name + "' not found");
}

void TDbQuery::DeclareParam(const std::string& name, DbParamType type) { FindParam(name).type = type; }

void TDbQuery::SetParam(const std::string& name, const std::string& text)
{
    Param param = FindParam(name);
    if (param.type == DbParamType::Unknown) param.type = DbParamType::Text;
    switch (param.type) {
    case DbParamType::Integer: {
        std::optional<std::int64_t> number = ParseWholeNumber(text);
        // The parser yields 64 bits, but a parameter takes 32: "2147483648" parses and is still
        // refused.
        if (!number || !FitsInt32(*number)) {
            Fail("'" + text + "' is not a valid integer value for parameter '" + param.name + "'");
        }
        param.value = *number;
        break;
    }
    case DbParamType::DateTime: {
        std::optional<DbDateTime> stamp = DbDateTime::fromIso(text);
        if (!stamp) Fail("'" + text + "' is not a valid date and time for parameter '" + param.name + "'");
        param.value = stamp->toIso();
        break;
    }
    default: param.value = text;
    }
}

void TDbQuery::SetParam(const std::string& name, std::int32_t value)
{
    Param param = FindParam(name);
    if (param.type == DbParamType::Unknown) param.type = DbParamType::Integer;
    if (param.type == DbParamType::DateTime) {
        Fail("An integer cannot be given to the date and time parameter '" + param.name + "'");
    }
    if (param.type == DbParamType::Text) {
        param.value = std::to_string(value);
    } else {
        param.value = std::int64_t{value};
    }
}

void TDbQuery::SetParam(const std::string& name, const DbDateTime& value)
{
    Param param = FindParam(name);
    if (param.type == DbParamType::Unknown) param.type = DbParamType::DateTime;
    if (param.type == DbParamType::Integer) {
        Fail("A date and time cannot be given to the integer parameter '" + param.name + "'");
    }
    // Date and time parameters and text parameters both hold the ISO text; only an integer
    // parameter refuses the value.
    param.value = value.toIso();
}

void TDbQuery::Open()
{
    if (Active()) return;
    // Results are taken strictly in the order read. With 3, 5 and 8 kept, opening 3 and then 8
    // finds 5 next, drops the rest and runs the query. The first test also keeps the index in
    // range.
    if (ReadAheadLeft() > 0 && FAheadParams[FAheadTaken] == FParams) {
        FResult = std::move(FAhead[FAheadTaken++]);
    } else {
        DropReadAhead();
        DbSession& session = FConnection.Session();  // a failed connection carries the engine's message alone
        try {
            FResult = session.query(FSqlText, FParams);
        } catch (const DbError& error) {
            Fail(error);
        }
    }
    FRow = 0;
    FEof = FResult->rowCount() == 0;
}

void TDbQuery::OpenAhead()
{
    // Nothing is stored in the query here; it stays closed until Open.
    if (Active()) return;
    DbSession& session = FConnection.Session();
    try {
        session.queryAhead(FSqlText, FParams, FName);
    } catch (const DbError& error) {
        Fail(error);
    }
}

void TDbQuery::ReadAhead(const std::string& name, const std::vector<std::int32_t>& values)
{
    DropReadAhead();
    for (std::int32_t value : values) {
        // SetParam makes the same conversion as the caller's later call, so the copies compare
        // equal in Open. All parameters are copied, so changing another one before Open is a
        // mismatch too. The parameter is left at the last of the values.
        SetParam(name, value);
        FAheadParams.push_back(FParams);
    }
    DbSession& session = FConnection.Session();
    try {
        FAhead = session.queryEach(FSqlText, FAheadParams);
    } catch (const DbError& error) {
        // No results came back, so the values go too and the two lists stay in step.
        FAheadParams.clear();
        Fail(error);
    }
}

void TDbQuery::DropReadAhead()
{
    FAheadParams.clear();
    FAhead.clear();
    FAheadTaken = 0;
}

// Results read ahead are left alone: a loop closes the query between Opens, and the next Open
// needs them.
void TDbQuery::Close()
{
    FResult.reset();
    FRow = 0;
    FEof = true;
}

void TDbQuery::ExecSQL()
{
    DbSession& session = FConnection.Session();
    try {
        if (FPipelined) {
            // The name goes along because a failure may surface only in a later call, perhaps made
            // by another query.
            session.executePipelined(FSqlText, FParams, FName);
        } else {
            session.execute(FSqlText, FParams);
        }
    } catch (const DbError& error) {
        Fail(error);
    }
}

void TDbQuery::ExecSQLUnlessRefused(const std::function<void(bool inserted)>& inserted)
{
    DbSession& session = FConnection.Session();
    try {
        session.executeRefusable(FSqlText, FParams, FName, inserted);
    } catch (const DbError& error) {
        Fail(error);
    }
}

void TDbQuery::AwaitOutcomes()
{
    DbSession& session = FConnection.Session();
    try {
        session.awaitOutcomes();
    } catch (const DbError& error) {
        Fail(error);
    }
}

const DbResult& TDbQuery::Result() const
{
    if (!FResult) Fail("The query is not open");
    return *FResult;
}

int TDbQuery::RecordCount() const { return static_cast<int>(Result().rowCount()); }

void TDbQuery::First()
{
    FRow = 0;
    FEof = Result().rowCount() == 0;
}

void TDbQuery::Next()
{
    // On the last row only FEof changes, so the fields still read that row. Adding 1 to FRow,
    // rather than taking 1 from the row count, avoids wrapping below zero on an empty result.
    if (static_cast<std::size_t>(FRow) + 1 < Result().rowCount()) {
        ++FRow;
    } else {
        FEof = true;
    }
}

// CloseByConnection drops the result without setting FEof, so a missing result counts as the end
// by itself.
bool TDbQuery::Eof() const { return !FResult || FEof; }

int TDbQuery::RecNo() const { return FResult ? FRow : 0; }

void TDbQuery::SetRecNo(int row)
{
    // An empty result has no valid row, so even 0 is refused.
    if (row < 0 || static_cast<std::size_t>(row) >= Result().rowCount()) {
        Fail("Row " + std::to_string(row) + " is outside the result");
    }
    FRow = row;
    FEof = false;
}

int TDbQuery::ColumnIndex(const std::string& column) const
{
    const DbResult& result = Result();
    // Lookups hold for one set of columns, compared by pointer. Keeping the shared pointer keeps
    // that set alive, so its address cannot come back as a different one.
    if (FLookupColumns != result.columns()) {
        FLookupColumns = result.columns();
        FLookups.clear();
    }
    for (const ColumnLookup& lookup : FLookups) {
        // Compared exactly, as the quick path; a name asked for in another letter case gets an
        // entry of its own.
        if (lookup.name == column) return lookup.index;
    }
    const std::vector<std::string>& names = result.columnNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // When two columns bear the same name, the first one wins.
        if (EqualsIgnoringCase(names[i], column)) {
            FLookups.push_back({column, static_cast<int>(i)});
            return static_cast<int>(i);
        }
    }
    Fail("Field '" + column + "' not found");
}

std::string TDbQuery::FieldAsText(const std::string& column) const
{
    // The column is looked up before the row count is tested, so a wrong name fails even on an
    // empty result.
    int index = ColumnIndex(column);
    if (Result().rowCount() == 0) return {};
    return DbValueAsText(Result().cell(static_cast<std::size_t>(FRow), static_cast<std::size_t>(index)));
}

bool TDbQuery::FieldIsNull(const std::string& column) const
{
    int index = ColumnIndex(column);
    if (Result().rowCount() == 0) return true;
    const DbValue value = Result().cell(static_cast<std::size_t>(FRow), static_cast<std::size_t>(index));
    return std::holds_alternative<std::monostate>(value);
}

std::int32_t TDbQuery::FieldAsInteger(const std::string& column) const
{
    int index = ColumnIndex(column);
    if (Result().rowCount() == 0) return 0;
    const DbValue value = Result().cell(static_cast<std::size_t>(FRow), static_cast<std::size_t>(index));
    std::optional<std::int64_t> number;
    if (std::holds_alternative<std::monostate>(value)) return 0;
    if (auto integer = std::get_if<std::int64_t>(&value)) number = *integer;
    if (auto real = std::get_if<double>(&value)) {
        // The conversion cuts the fraction off, so the bounds lie one beyond the 32-bit range:
        // 2147483647.9 gives 2147483647. NaN fails both comparisons, leaves number empty and is
        // reported below, as are values outside, whose conversion could be undefined.
        if (*real > -2147483649.0 && *real < 2147483648.0) number = static_cast<std::int64_t>(*real);  // toward zero
    }
    if (auto text = std::get_if<std::string>(&value)) {
        // Empty text, or text of spaces alone, reads as 0; other text that is not a whole number
        // fails below.
        if (text->find_first_not_of(' ') == std::string::npos) return 0;
        number = ParseWholeNumber(*text);
    }
    if (!number || !FitsInt32(*number)) {
        Fail("'" + DbValueAsText(value) + "' is not a valid integer value for field '" + column + "'");
    }
    return static_cast<std::int32_t>(*number);
}

int TDbQuery::FieldCount() const { return static_cast<int>(Result().columnNames().size()); }

const std::string& TDbQuery::FieldName(int column) const
{
    if (column < 0 || column >= FieldCount()) Fail("Column " + std::to_string(column) + " does not exist");
    return Result().columnNames()[static_cast<std::size_t>(column)];
}

int TDbQuery::FieldDisplayWidth(int column) const
{
    // Called for its range check alone; without it a wrong column would index past the types.
    FieldName(column);
    return DeclaredWidth(Result().columnTypes()[static_cast<std::size_t>(column)]);
}

std::string TDbQuery::CellAsText(int row, int column) const
{
    FieldName(column);
    if (row < 0 || static_cast<std::size_t>(row) >= Result().rowCount()) {
        Fail("Row " + std::to_string(row) + " is outside the result");
    }
    return DbValueAsText(Result().cell(static_cast<std::size_t>(row), static_cast<std::size_t>(column)));
}

bool TDbQuery::CellIsNull(int row, int column) const
{
    CellAsText(row, column);  // fails as it does for a cell outside the result
    const DbValue value = Result().cell(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
    return std::holds_alternative<std::monostate>(value);
}

void TDbQuery::Fail(const std::string& message, DbErrorKind kind) const { throw DbError(FName + ": " + message, kind); }

void TDbQuery::Fail(const DbError& error) const
{
    // The failure may belong to an earlier pipelined statement; putting this query's name in front
    // would blame the wrong one.
    if (error.namesStatement()) throw error;
    Fail(error.what(), error.kind());
}
