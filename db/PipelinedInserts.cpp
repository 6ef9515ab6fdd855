/*
 * Collects the rows of one repeated insert and rewrites them as inserts of many rows. hold takes a
 * statement apart through shapeOf and keeps its parameters; take then builds the batches with
 * insertOf and renames the parameters through rowParamName, so text and values agree. Shapes,
 * built statements and parameter names are cached by text. FShape and the batches point into those
 * maps, whose elements stay in place as the maps grow, so entries must not be erased while they
 * are in use.
 */
#include "db/PipelinedInserts.h"

#include "db/AsciiText.h"
#include "db/SqlLexer.h"

#include <algorithm>

PipelinedInserts::Shape* PipelinedInserts::shapeOf(const std::string& sql)
{
    if (auto found = FShapes.find(sql); found != FShapes.end()) return found->second ? &*found->second : nullptr;
    // The empty entry is stored before the checks, so each early return below also records that
    // this statement cannot be held, and it is not taken apart again.
    std::optional<Shape>& shape = FShapes[sql];
    const std::vector<SqlToken> tokens = TokenizeSql(sql);
    const std::size_t count = tokens.size();
    if (count < 7 || !tokens[0].isKeyword("insert") || !tokens[1].isKeyword("into") || !tokens[2].isName() ||
        !tokens[3].isSymbol('('))
        return nullptr;
    std::size_t at = 4;
    while (at < count && !tokens[at].isSymbol(')')) {
        // Only parameters inside the row of values are renamed, so a statement with one in its
        // column list is refused.
        if (tokens[at].kind == SqlToken::Parameter) return nullptr;
        ++at;
    }
    if (at + 2 >= count || !tokens[at + 1].isKeyword("values") || !tokens[at + 2].isSymbol('(')) return nullptr;
    const std::size_t open = at + 2;
    // Counting the depth finds the parenthesis that closes the row, past nested ones such as a
    // function call among the values.
    int depth = 0;
    std::size_t close = open;
    for (; close < count; ++close) {
        if (tokens[close].isSymbol('(')) ++depth;
        if (tokens[close].isSymbol(')') && --depth == 0) break;
    }
    if (close + 1 != count) return nullptr;  // one row of values, and nothing after it
    const std::size_t rowStart = tokens[open].offset;
    const std::size_t rowEnd = tokens[close].offset + tokens[close].length;
    Shape taken;
    taken.table = AsciiLower(tokens[2].value);
    taken.head = sql.substr(0, rowStart);
    taken.row = sql.substr(rowStart, rowEnd - rowStart);
    for (std::size_t token = open; token <= close; ++token) {
        if (tokens[token].kind != SqlToken::Parameter) continue;
        // Token offsets count from the start of the statement; taking off rowStart makes them
        // positions in `row`.
        taken.params.emplace_back(tokens[token].offset - rowStart, tokens[token].length);
        taken.names.push_back(tokens[token].value);
    }
    shape = std::move(taken);
    return &*shape;
}

bool PipelinedInserts::hold(const std::string& sql, const std::vector<DbNamedValue>& params,
                            const std::string& queryName)
{
    // Past this check either no rows are held or they belong to this same statement, so FShape
    // fits every row in FRows.
    if (holdsOther(sql)) return false;
    Shape* shape = shapeOf(sql);
    if (!shape) return false;
    if (FRows.empty()) {
        FSql = sql;
        FQueryName = queryName;
        FShape = shape;
    }
    FRows.push_back(params);
    return true;
}

bool PipelinedInserts::concerns(const std::string& sql)
{
    if (FRows.empty()) return false;
    auto found = FNamesIn.find(sql);
    if (found == FNamesIn.end()) {
        std::vector<std::string> names;
        for (const SqlToken& token : TokenizeSql(sql))
            if (token.isName()) names.push_back(AsciiLower(token.value));
        found = FNamesIn.emplace(sql, std::move(names)).first;
    }
    // Any name in the statement counts, a column or an alias too. A chance match reports true
    // although the table is not used.
    return std::find(found->second.begin(), found->second.end(), FShape->table) != found->second.end();
}

std::string_view PipelinedInserts::HeldParamName(std::string_view batchName)
{
    std::size_t at = 1;
    while (at < batchName.size() && batchName[at] >= '0' && batchName[at] <= '9') ++at;
    // "r3_chart" gives "chart". At least one digit is required, so "r_chart" comes back unchanged.
    // Only the first prefix is removed: "r0_r3_x" gives "r3_x".
    const bool renamed =
        batchName.size() > at && at > 1 && (batchName[0] == 'r' || batchName[0] == 'R') && batchName[at] == '_';
    return renamed ? batchName.substr(at + 1) : batchName;
}

// The name the parameter `name` takes in the row at `row` of a batch.
const std::string& PipelinedInserts::rowParamName(std::size_t row, const std::string& name)
{
    // The list grows up to the row asked for. The reference returned points into it, and a later
    // call that grows the same list can invalidate it.
    std::vector<std::string>& names = FRowParamNames[name];
    while (names.size() <= row) names.push_back("r" + std::to_string(names.size()) + "_" + name);
    return names[row];
}

const std::string& PipelinedInserts::insertOf(Shape& shape, std::size_t rows)
{
    std::string& sql = shape.inserts[rows];
    // An empty text means that the insert for this number of rows has not been built yet.
    if (!sql.empty()) return sql;
    sql = shape.head;
    for (std::size_t row = 0; row < rows; ++row) {
        if (row) sql += ",\r\n ";
        // `copied` marks how much of the row's text is already written; the text between
        // parameters is copied as it stands. For two rows, "(:a, 1)" becomes "(:r0_a, 1)" and
        // "(:r1_a, 1)".
        std::size_t copied = 0;
        for (std::size_t param = 0; param < shape.params.size(); ++param) {
            const auto [offset, length] = shape.params[param];
            sql.append(shape.row, copied, offset - copied);
            sql += ':';
            sql += rowParamName(row, shape.names[param]);
            copied = offset + length;
        }
        sql.append(shape.row, copied, std::string::npos);
    }
    return sql;
}

std::vector<PipelinedInserts::Batch> PipelinedInserts::take()
{
    std::vector<Batch> batches;
    std::size_t next = 0;
    while (next < FRows.size()) {
        // Halving from 64 until the batch fits splits 100 rows into 64, 32 and 4. One row always
        // fits, so the loop ends.
        std::size_t rows = kRowsPerBatch;
        while (rows > FRows.size() - next) rows /= 2;
        Batch batch{&insertOf(*FShape, rows), {}};
        for (std::size_t row = 0; row < rows; ++row) {
            // The values are moved out, which leaves the held rows spent until FRows is cleared
            // below.
            for (DbNamedValue& param : FRows[next + row])
                batch.params.push_back({rowParamName(row, param.name), std::move(param.value)});
        }
        batches.push_back(std::move(batch));
        next += rows;
    }
    FRows.clear();
    return batches;
}
