// A result taken whole when its statement ran: later changes never show in it.
//
// A search may return hundreds of thousands of rows, so a result is kept
// compact: a cell takes 16 bytes, a text of up to 14 bytes included (codes,
// chart numbers, names of the searches fit); longer texts sit in a pool of
// their own. Cells are kept in blocks of 4 KiB, so a growing result is never
// copied, and an empty one allocates nothing. A look-up run once per row
// shares its column names with the previous runs instead of copying them.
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
    explicit DbResult(std::shared_ptr<const DbColumns> columns = std::make_shared<const DbColumns>());

    const std::vector<std::string>& columnNames() const { return FColumns->names; }
    const std::vector<std::string>& columnTypes() const { return FColumns->types; }
    std::size_t rowCount() const { return FRowCount; }

    // Cells are appended row after row, one per column; endRow closes a row.
    void appendNull();
    void appendInteger(std::int64_t value);
    void appendReal(double value);
    void appendText(std::string_view text);
    void endRow() { ++FRowCount; }

    DbValue cell(std::size_t row, std::size_t column) const;

private:
    enum class Kind : std::uint8_t { Null, Integer, Real, ShortText, LongText };
    static constexpr std::size_t kShortTextSize = 14;
    static constexpr std::size_t kCellsPerBlock = 256;

    // A number is copied into `bytes` (unaligned); so is the pool index of a long text.
    struct Cell {
        Kind kind;
        std::uint8_t size;  // of a short text
        char bytes[kShortTextSize];
    };
    static_assert(sizeof(Cell) == 16);

    void push(const Cell& cell);
    template <typename Number>
    void appendNumber(Kind kind, Number value);
    template <typename Number>
    static Number numberOf(const Cell& cell);

    std::shared_ptr<const DbColumns> FColumns;
    std::size_t FRowCount = 0;
    std::vector<std::unique_ptr<Cell[]>> FBlocks;
    std::size_t FCellCount = 0;
    std::vector<std::string> FLongTexts;
};
