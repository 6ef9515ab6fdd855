#include "db/DbResult.h"

#include <cstring>

DbResult::DbResult(std::shared_ptr<const DbColumns> columns) : FColumns(std::move(columns)) {}

void DbResult::push(const Cell& cell)
{
    if (FCellCount == FBlocks.size() * kCellsPerBlock) {
        FBlocks.push_back(std::make_unique_for_overwrite<Cell[]>(kCellsPerBlock));
    }
    FBlocks.back()[FCellCount % kCellsPerBlock] = cell;
    ++FCellCount;
}

template <typename Number>
void DbResult::appendNumber(Kind kind, Number value)
{
    static_assert(sizeof(Number) <= kShortTextSize);
    Cell cell{kind, 0, {}};
    std::memcpy(cell.bytes, &value, sizeof value);
    push(cell);
}

template <typename Number>
Number DbResult::numberOf(const Cell& cell)
{
    Number value;
    std::memcpy(&value, cell.bytes, sizeof value);
    return value;
}

void DbResult::appendNull() { push(Cell{Kind::Null, 0, {}}); }

void DbResult::appendInteger(std::int64_t value) { appendNumber(Kind::Integer, value); }

void DbResult::appendReal(double value) { appendNumber(Kind::Real, value); }

void DbResult::appendText(std::string_view text)
{
    if (text.size() > kShortTextSize) {
        appendNumber(Kind::LongText, static_cast<std::uint64_t>(FLongTexts.size()));
        FLongTexts.emplace_back(text);
        return;
    }
    Cell cell{Kind::ShortText, static_cast<std::uint8_t>(text.size()), {}};
    if (!text.empty()) std::memcpy(cell.bytes, text.data(), text.size());  // an empty text may have no data at all
    push(cell);
}

DbValue DbResult::cell(std::size_t row, std::size_t column) const
{
    const std::size_t index = row * FColumns->names.size() + column;
    const Cell& cell = FBlocks[index / kCellsPerBlock][index % kCellsPerBlock];
    switch (cell.kind) {
    case Kind::Integer: return numberOf<std::int64_t>(cell);
    case Kind::Real: return numberOf<double>(cell);
    case Kind::ShortText: return std::string(cell.bytes, cell.size);
    case Kind::LongText: return FLongTexts[numberOf<std::uint64_t>(cell)];
    case Kind::Null: break;
    }
    return std::monostate{};
}
