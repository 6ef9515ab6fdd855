// Inserts rows into one table through query objects: one prepared insert per
// pattern of NULL cells (a query parameter always carries a value, so a NULL
// is written into the statement itself), reused row after row.
#pragma once

#include "db/TDbQuery.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class TDbConnection;

// A cell to insert: NULL, an integer or a text (dates and date-and-times as ISO text).
using CellValue = std::variant<std::nullptr_t, std::int32_t, std::string>;

class RowInserter {
public:
    RowInserter(TDbConnection& connection, std::string table, std::vector<std::string> columns);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    // One value per column, in the order the columns were given.
    void Insert(const std::vector<CellValue>& row);

private:
    TDbQuery& QueryFor(const std::vector<CellValue>& row);

    TDbConnection& FConnection;
    std::string FTable;
    std::vector<std::string> FColumns;
    std::map<std::vector<bool>, std::unique_ptr<TDbQuery>> FQueries;  // by which cells are NULL
};
