#include "db/DbResult.h"

#include <algorithm>
#include <cstring>

// A cell is a tag byte and what the tag calls for. A text of up to 127
// bytes carries its length in the tag (high bit set); numbers and the
// length of a longer text are written seven bits to a byte, low bits first,
// the high bit set on every byte but the last (integers zigzagged first, so
// that small negative ones stay short).
namespace {

enum Tag : std::uint8_t { kNull = 0, kInteger = 1, kReal = 2, kLongText = 3, kShortText = 0x80 };
constexpr std::size_t kLongestShortText = 0x7f;
constexpr std::size_t kRowsPerMark = 64;
constexpr std::size_t kFirstBlockSize = 256;
constexpr std::size_t kLargestBlockSize = std::size_t{64} * 1024;

using Byte = const unsigned char*;

std::uint64_t ReadNumber(Byte& at)
{
    std::uint64_t number = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = *at++;
        number |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80)) return number;
    }
}

Byte SkipCell(Byte at)
{
    const std::uint8_t tag = *at++;
    if (tag & kShortText) return at + (tag & kLongestShortText);
    switch (tag) {
    case kInteger: ReadNumber(at); return at;
    case kReal: return at + sizeof(double);
    case kLongText: {
        const std::uint64_t length = ReadNumber(at);
        return at + length;
    }
    default: return at;
    }
}

DbValue ReadCell(Byte at)
{
    const std::uint8_t tag = *at++;
    if (tag & kShortText) return std::string(reinterpret_cast<const char*>(at), tag & kLongestShortText);
    switch (tag) {
    case kInteger: {
        const std::uint64_t zigzag = ReadNumber(at);
        return static_cast<std::int64_t>((zigzag >> 1) ^ (~(zigzag & 1) + 1));
    }
    case kReal: {
        double value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    case kLongText: {
        const std::uint64_t length = ReadNumber(at);
        return std::string(reinterpret_cast<const char*>(at), length);
    }
    default: return std::monostate{};
    }
}

// What every result without columns shares, so that making one allocates nothing.
const std::shared_ptr<const DbColumns>& NoColumns()
{
    static const std::shared_ptr<const DbColumns> none = std::make_shared<const DbColumns>();
    return none;
}

}  // namespace

DbResult::DbResult() : FColumns(NoColumns()) {}

DbResult::DbResult(std::shared_ptr<const DbColumns> columns) : FColumns(std::move(columns)) {}

char* DbResult::Room(std::size_t count)
{
    if (FBlocks.empty() || FBlocks.back().used + FRowLength + count > FBlocks.back().size) {
        // Blocks double up to the largest size; a row longer than that gets one as long as it needs.
        std::size_t size = FBlocks.empty() ? kFirstBlockSize : std::min(2 * FBlocks.back().size, kLargestBlockSize);
        size = std::max(size, 2 * (FRowLength + count));
        Block block{std::make_unique_for_overwrite<char[]>(size), size, 0};
        if (FRowLength > 0)
            std::memcpy(block.bytes.get(), FBlocks.back().bytes.get() + FBlocks.back().used, FRowLength);
        // A block the row under way leaves without a complete row in it is replaced.
        if (!FBlocks.empty() && FBlocks.back().used == 0)
            FBlocks.back() = std::move(block);
        else
            FBlocks.push_back(std::move(block));
    }
    Block& last = FBlocks.back();
    char* room = last.bytes.get() + last.used + FRowLength;
    FRowLength += count;
    return room;
}

void DbResult::PutCell(std::uint8_t tag, std::uint64_t number, std::string_view bytes)
{
    // The tag, the number if the tag calls for one, the bytes: at most one
    // byte, ten for the number, and the bytes.
    char head[1 + 10];
    std::size_t length = 0;
    head[length++] = static_cast<char>(tag);
    if (tag == kInteger || tag == kLongText) {
        for (; number >= 0x80; number >>= 7) head[length++] = static_cast<char>(number | 0x80);
        head[length++] = static_cast<char>(number);
    }
    char* room = Room(length + bytes.size());
    std::memcpy(room, head, length);
    if (!bytes.empty()) std::memcpy(room + length, bytes.data(), bytes.size());  // an empty text may have no data
}

void DbResult::appendNull() { PutCell(kNull, 0, {}); }

void DbResult::appendInteger(std::int64_t value)
{
    const auto bits = static_cast<std::uint64_t>(value);
    PutCell(kInteger, (bits << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0), {});
}

void DbResult::appendReal(double value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    PutCell(kReal, 0, std::string_view(bytes, sizeof bytes));
}

void DbResult::appendText(std::string_view text)
{
    if (text.size() <= kLongestShortText)
        PutCell(static_cast<std::uint8_t>(kShortText | text.size()), 0, text);
    else
        PutCell(kLongText, text.size(), text);
}

void DbResult::endRow()
{
    const Position start{FBlocks.empty() ? 0 : FBlocks.size() - 1, FBlocks.empty() ? 0 : FBlocks.back().used};
    if (FRowCount % kRowsPerMark == 0) FMarks.push_back(start);
    if (!FBlocks.empty()) FBlocks.back().used += FRowLength;
    FRowLength = 0;
    ++FRowCount;
}

DbResult::Position DbResult::NextRow(Position row) const
{
    Byte at = reinterpret_cast<Byte>(FBlocks[row.block].bytes.get()) + row.offset;
    for (std::size_t column = 0; column < FColumns->names.size(); ++column) at = SkipCell(at);
    row.offset = static_cast<std::size_t>(at - reinterpret_cast<Byte>(FBlocks[row.block].bytes.get()));
    if (row.offset == FBlocks[row.block].used && row.block + 1 < FBlocks.size()) row = {row.block + 1, 0};
    return row;
}

DbResult::Position DbResult::RowStart(std::size_t row) const
{
    if (row < FLastRow || row - FLastRow >= kRowsPerMark) {
        FLastRow = row - row % kRowsPerMark;
        FLastRowStart = FMarks[row / kRowsPerMark];
    }
    for (; FLastRow < row; ++FLastRow) FLastRowStart = NextRow(FLastRowStart);
    return FLastRowStart;
}

DbValue DbResult::cell(std::size_t row, std::size_t column) const
{
    const Position start = RowStart(row);
    Byte at = reinterpret_cast<Byte>(FBlocks[start.block].bytes.get()) + start.offset;
    for (std::size_t skipped = 0; skipped < column; ++skipped) at = SkipCell(at);
    return ReadCell(at);
}
