#include "tests/support/PracticeFixture.h"

#include "db/SqlLines.h"
#include "db/TDbQuery.h"
#include "practice/DictionaryFileName.h"

void ExecSql(TDbConnection& connection, const std::string& sql)
{
    TDbQuery query("ExecSql", connection, SqlLines(sql));
    query.ExecSQL();
}

Rows SelectRows(TDbConnection& connection, const std::string& sql)
{
    TDbQuery query("SelectRows", connection, SqlLines(sql));
    query.Open();
    Rows rows;
    for (int row = 0; row < query.RecordCount(); ++row) {
        rows.emplace_back();
        for (int column = 0; column < query.FieldCount(); ++column)
            rows.back().push_back(query.CellAsText(row, column));
    }
    return rows;
}

void InsertRow(TDbConnection& connection, const std::string& table, const ColumnValues& values)
{
    std::vector<std::string> columns;
    std::vector<CellValue> row;
    for (const auto& [column, value] : values) {
        columns.push_back(column);
        row.push_back(value);
    }
    RowInserter(connection, table, columns).Insert(row);
}

PracticeFixture::PracticeFixture() : FDictionaryPath(FDir.file(std::string(kDictionaryFileName)))
{
    CreatePracticeDictionary(FDictionaryPath);
    FConnection.SetConnectPath(FDictionaryPath);
}
