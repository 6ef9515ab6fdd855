// A result taken whole when its statement ran: later changes never show in it.
//
// A search may return hundreds of thousands of rows, so a result is kept
// compact: a cell takes 16 bytes, a text of up to 14 bytes included (codes,
// chart numbers, names of the searches fit); longer texts sit in a pool of
// their own. Cells are kept in blocks, so a growing result is never copied.
#pragma once

#include "db/DbValue.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class DbResult {
public:
    std::vector<std::string> columnNames;
    std::vector<std::string> columnTypes;  // declared type per column ("char(40)"), empty when unknown
    std::size_t rowCount = 0;

    // Cells are appended row after row, columnNames.size() to a row.
    void appendNull();
    void appendInteger(std::int64_t value);
    void appendReal(double value);
    void appendText(std::string_view text);
    void append(const DbValue& value);

    DbValue cell(std::size_t row, std::size_t column) const;

private:
    enum class Kind : std::uint8_t { Null, Integer, Real, ShortText, LongText };
    static constexpr std::size_t kShortTextSize = 14;

    // A number is copied into `bytes` (unaligned); so is the pool index of a long text.
    struct Cell {
        Kind kind;
        std::uint8_t size;  // of a short text
        char bytes[kShortTextSize];
    };
    static_assert(sizeof(Cell) == 16);

    template <typename Number>
    void appendNumber(Kind kind, Number value);
    template <typename Number>
    static Number numberOf(const Cell& cell);

    std::deque<Cell> FCells;
    std::deque<std::string> FLongTexts;
};
