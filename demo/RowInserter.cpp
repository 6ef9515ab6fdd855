/*
 * Writes rows through cached insert statements. Insert checks the row, asks QueryFor for the
 * statement that fits its NULL cells, sets the remaining values as parameters and executes it. The
 * connection is held by reference and must outlive the inserter.
 */
#include "demo/RowInserter.h"

#include "db/DbError.h"
#include "db/SqlLexer.h"

namespace {

// Numbered by column, not by parameter, so that the statement text and Insert agree on the names
// even when NULL cells leave gaps.
std::string ParamName(std::size_t column) { return "v" + std::to_string(column); }

std::vector<bool> NullCells(const std::vector<CellValue>& row)
{
    std::vector<bool> nulls;
    nulls.reserve(row.size());
    for (const CellValue& cell : row) nulls.push_back(std::holds_alternative<std::nullptr_t>(cell));
    return nulls;
}

}  // namespace

RowInserter::RowInserter(TDbConnection& connection, std::string table, std::vector<std::string> columns)
    : FConnection(connection), FTable(std::move(table)), FColumns(std::move(columns))
{
}

RowInserter::~RowInserter() = default;

void RowInserter::Insert(const std::vector<CellValue>& row)
{
    // Checked first because QueryFor reads one NULL flag per column and would run past the end of
    // a shorter row.
    if (row.size() != FColumns.size())
        throw DbError("Insert into " + FTable + ": " + std::to_string(row.size()) + " values for " +
                      std::to_string(FColumns.size()) + " columns");
    TDbQuery& query = QueryFor(row);
    // NULL cells match neither branch, as their statement has no parameter for them. The others
    // are all set anew, so no value of an earlier row remains.
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (const auto* text = std::get_if<std::string>(&row[i]))
            query.SetParam(ParamName(i), *text);
        else if (const auto* number = std::get_if<std::int32_t>(&row[i]))
            query.SetParam(ParamName(i), *number);
    }
    query.ExecSQL();
}

TDbQuery& RowInserter::QueryFor(const std::vector<CellValue>& row)
{
    std::vector<bool> nulls = NullCells(row);
    auto found = FQueries.find(nulls);
    if (found != FQueries.end()) return *found->second;

    std::string columns;
    std::string values;
    // For three columns and a row whose second cell is NULL, the values become ":v0, NULL, :v2".
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        const char* separator = i == 0 ? "" : ", ";
        columns += separator + QuoteName(FColumns[i]);
        values += separator + (nulls[i] ? std::string("NULL") : ":" + ParamName(i));
    }
    auto query = std::make_unique<TDbQuery>(
        "Insert" + FTable, FConnection,
        std::vector<std::string>{"Insert Into " + FTable, " (" + columns + ")", "Values", " (" + values + ")"});
    return *FQueries.emplace(std::move(nulls), std::move(query)).first->second;
}
