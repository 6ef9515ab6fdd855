// A result taken whole when its statement ran: later changes never show in it.
//
// A search may return millions of rows, so a result is kept compact: the
// values of each row back to back in as few bytes as they take (a number in
// one to ten bytes, a text of up to 127 bytes after one byte of length), in
// blocks that are never copied as the result grows; an empty result
// allocates nothing. Where every 64th row begins is noted, and where the row
// read last begins is kept, so that reading row after row, as a pass does,
// never searches. A look-up run once per row shares its column names with
// the previous runs instead of copying them.
#pragma once

#include "db/DbValue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The columns of a result.
struct DbColumns {
    std::vector<std::string> names;
    std::vector<std::string> types;  // declared type per column ("char(40)"), empty when unknown
};

class DbResult {
public:
    DbResult();  // no columns, no rows
    explicit DbResult(std::shared_ptr<const DbColumns> columns);

    // The columns, shared with the other results of the same statement.
    const std::shared_ptr<const DbColumns>& columns() const { return FColumns; }
    const std::vector<std::string>& columnNames() const { return FColumns->names; }
    const std::vector<std::string>& columnTypes() const { return FColumns->types; }
    std::size_t rowCount() const { return FRowCount; }

    // Cells are appended row after row, one per column; endRow closes a row.
    void appendNull();
    void appendInteger(std::int64_t value);
    void appendReal(double value);
    void appendText(std::string_view text);
    void endRow();

    DbValue cell(std::size_t row, std::size_t column) const;

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;  // by complete rows
    };
    struct Position {
        std::size_t block = 0;
        std::size_t offset = 0;
    };

    // Room for `count` more bytes of the row under way, which moves to a
    // block of its own when the current one cannot take them.
    char* Room(std::size_t count);
    // Appends a cell: its tag, `number` where the tag calls for one, then `bytes`.
    void PutCell(std::uint8_t tag, std::uint64_t number, std::string_view bytes);
    Position RowStart(std::size_t row) const;
    Position NextRow(Position row) const;

    std::shared_ptr<const DbColumns> FColumns;
    std::size_t FRowCount = 0;
    std::vector<Block> FBlocks;
    std::size_t FRowLength = 0;    // bytes of the row under way, after the last block's used bytes
    std::vector<Position> FMarks;  // where rows 0, 64, 128... begin
    mutable std::size_t FLastRow = 0;
    mutable Position FLastRowStart;
};
