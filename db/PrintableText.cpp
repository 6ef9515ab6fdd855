#include "db/PrintableText.h"

#include <algorithm>
#include <iterator>

namespace {

// The characters that would end a field or a line, and the escape
// character itself.
struct Escape {
    char character;
    const char* written;
};
const Escape FieldEscapes[] = {{'\t', "\\t"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\\', "\\\\"}};

const Escape* FieldEscape(char c)
{
    const Escape* escape = std::find_if(std::begin(FieldEscapes), std::end(FieldEscapes),
                                        [c](const Escape& e) { return e.character == c; });
    return escape == std::end(FieldEscapes) ? nullptr : escape;
}

bool IsContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// The length of the UTF-8 character whose bytes start `text`; 0 when they
// are no well-formed UTF-8 (overlong forms and surrogates included).
std::size_t Utf8Length(std::string_view text)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || text.size() < length) return 0;
    for (std::size_t at = 1; at < length; ++at)
        if (!IsContinuation(byte(at))) return 0;
    const unsigned char second = byte(1);
    if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
    if (lead == 0xED && second > 0x9F) return 0;  // surrogates
    if (lead == 0xF0 && second < 0x90) return 0;  // overlong
    if (lead == 0xF4 && second > 0x8F) return 0;  // beyond U+10FFFF
    return length;
}

// The length of the printable character whose UTF-8 bytes start `text`;
// 0 when they are a control character (C0, DEL or C1) or no well-formed UTF-8.
std::size_t PrintableLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x20 || lead == 0x7F) return 0;
    if (lead == 0xC2 && text.size() > 1 && static_cast<unsigned char>(text[1]) <= 0x9F) return 0;  // C1 controls
    return Utf8Length(text);
}

std::string HexEscape(unsigned char byte)
{
    const char* const digits = "0123456789abcdef";
    return {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
}

// The first character of `text` as ShownValue writes it, and how many bytes of `text` it took.
std::pair<std::string, std::size_t> ShownCharacter(std::string_view text)
{
    if (const Escape* escape = FieldEscape(text.front())) return {escape->written, 1};
    const std::size_t length = PrintableLength(text);
    if (length == 0) return {HexEscape(static_cast<unsigned char>(text.front())), 1};
    return {std::string(text.substr(0, length)), length};
}

// Appends `text` as ShownValue writes it to `shown`, as long as `shown` stays
// within `limit` bytes; whether all of it fit.
bool ShowInto(std::string& shown, std::string_view text, std::size_t limit)
{
    for (std::size_t at = 0; at < text.size();) {
        auto [character, length] = ShownCharacter(text.substr(at));
        if (shown.size() + character.size() > limit) return false;
        shown += character;
        at += length;
    }
    return true;
}

}  // namespace

std::string EscapedField(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (const Escape* escape = FieldEscape(c))
            escaped += escape->written;
        else
            escaped += c;
    }
    return escaped;
}

bool IsUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8Length(text.substr(at));
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string ShownValue(std::string_view text)
{
    std::string shown;
    if (ShowInto(shown, text, ShownValueBytes)) return shown;
    return shown + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string ShownText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    ShowInto(shown, text, std::string::npos);
    return shown;
}
