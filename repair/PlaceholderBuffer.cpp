/*
 * Packs each placeholder into a queue of bytes and later unpacks the queue from front to back.
 * Reader mirrors the two Put methods and Release mirrors PlaceholderInserted, so a change to the
 * field order or the length coding on one side needs the same change on the other. Records carry
 * no end mark; their lengths alone tell where the next begins.
 */
#include "repair/PlaceholderBuffer.h"

namespace {

// Reads back what PutLength and PutText wrote.
class Reader {
public:
    explicit Reader(const std::deque<char>& bytes) : FAt(bytes.begin()), FEnd(bytes.end()) {}

    bool AtEnd() const { return FAt == FEnd; }

    // Gathers seven bits per byte, lowest first, up to the first byte without the high bit: 0xAC
    // 0x02 gives 44 + (2 << 7) = 300.
    std::size_t Length()
    {
        std::size_t length = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(*FAt++);
            length |= static_cast<std::size_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80)) return length;
        }
    }

    std::string Text()
    {
        const std::size_t length = Length();
        std::string text(FAt, FAt + static_cast<std::ptrdiff_t>(length));
        FAt += static_cast<std::ptrdiff_t>(length);
        return text;
    }

private:
    std::deque<char>::const_iterator FAt;
    std::deque<char>::const_iterator FEnd;
};

}  // namespace

// Seven bits to a byte, the high bit set on every byte but the last.
void PlaceholderBuffer::PutLength(std::size_t length)
{
    while (length >= 0x80) {
        FPending.push_back(static_cast<char>((length & 0x7f) | 0x80));
        length >>= 7;
    }
    FPending.push_back(static_cast<char>(length));
}

void PlaceholderBuffer::PutText(std::string_view text)
{
    PutLength(text.size());
    FPending.insert(FPending.end(), text.begin(), text.end());
}

void PlaceholderBuffer::PlaceholderInserted(const Placeholder& placeholder)
{
    // The key count goes first so that Release can size the keys before it reads them.
    PutLength(placeholder.keys.size());
    PutText(placeholder.table);
    for (const std::string& key : placeholder.keys) PutText(key);
}

void PlaceholderBuffer::Release()
{
    Placeholder placeholder;
    for (Reader reader(FPending); !reader.AtEnd();) {
        placeholder.keys.resize(reader.Length());
        placeholder.table = reader.Text();
        for (std::string& key : placeholder.keys) key = reader.Text();
        Inner().PlaceholderInserted(placeholder);
    }
    // Cleared only after the loop, because the reader holds iterators into the queue; for the same
    // reason nothing may be added to it while the loop runs.
    FPending.clear();
}
