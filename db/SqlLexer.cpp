/*
 * Cuts SQL text into tokens and, the other way round, quotes names and texts for it. TokenizeSql
 * skips blanks and comments, picks the token's kind by its first character, reads to its end and
 * starts again from there. Nothing is refused: a quote or comment left open runs to the end of the
 * text.
 */
#include "db/SqlLexer.h"

#include "db/AsciiText.h"

namespace {

bool IsNameStart(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as letters, so a name with UTF-8 characters stays whole without
    // being decoded.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || u >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run delimited by `close`, where a doubled `close` stands for one
// (not for brackets). Returns the position after the closing character, or
// the end of the statement when it is missing.
std::size_t ReadDelimited(std::string_view sql, std::size_t pos, char close, bool doubling, std::string& value)
{
    ++pos;
    while (pos < sql.size()) {
        if (sql[pos] == close) {
            // Looks one character ahead: 'it''s' yields it's, and only the last quote ends it.
            if (doubling && pos + 1 < sql.size() && sql[pos + 1] == close) {
                value += close;
                pos += 2;
                continue;
            }
            return pos + 1;
        }
        value += sql[pos++];
    }
    return pos;
}

std::size_t SkipSpaceAndComments(std::string_view sql, std::size_t pos)
{
    while (pos < sql.size()) {
        char c = sql[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++pos;
        } else if (sql.substr(pos, 2) == "--") {
            while (pos < sql.size() && sql[pos] != '\n') ++pos;
        } else if (sql.substr(pos, 2) == "/*") {
            // Ends at the first closing mark, so block comments do not nest.
            std::size_t end = sql.find("*/", pos + 2);
            pos = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    return pos;
}

}  // namespace

// Only a Word can match, so a quoted "select" is a name and no keyword.
bool SqlToken::isKeyword(std::string_view keyword) const { return kind == Word && EqualsIgnoringCase(value, keyword); }

std::vector<SqlToken> TokenizeSql(std::string_view sql)
{
    std::vector<SqlToken> tokens;
    std::size_t pos = SkipSpaceAndComments(sql, 0);
    while (pos < sql.size()) {
        SqlToken token{SqlToken::Symbol, {}, pos, 0};
        char c = sql[pos];
        std::size_t end = pos + 1;
        if (c == '"' || c == '`') {
            token.kind = SqlToken::QuotedName;
            end = ReadDelimited(sql, pos, c, true, token.value);
        } else if (c == '[') {
            token.kind = SqlToken::QuotedName;
            end = ReadDelimited(sql, pos, ']', false, token.value);
        } else if (c == '\'') {
            token.kind = SqlToken::Text;
            end = ReadDelimited(sql, pos, '\'', true, token.value);
        } else if (c == ':' && pos + 1 < sql.size() && IsNameChar(sql[pos + 1])) {
            token.kind = SqlToken::Parameter;
            while (end < sql.size() && IsNameChar(sql[end])) ++end;
            // The value leaves out the colon. A digit may come first, so :1 is a parameter too.
            token.value = std::string(sql.substr(pos + 1, end - pos - 1));
        } else if (IsNameStart(c)) {
            token.kind = SqlToken::Word;
            while (end < sql.size() && IsNameChar(sql[end])) ++end;
            token.value = std::string(sql.substr(pos, end - pos));
        } else if (IsDigit(c) || (c == '.' && pos + 1 < sql.size() && IsDigit(sql[pos + 1]))) {
            // Letters and dots are taken along, which keeps 1.5, 1e5 and 0x1F in one token each.
            token.kind = SqlToken::Number;
            while (end < sql.size() && (IsNameChar(sql[end]) || sql[end] == '.')) ++end;
            token.value = std::string(sql.substr(pos, end - pos));
        } else {
            // One character per symbol: <= comes out as two tokens.
            token.value = std::string(1, c);
        }
        // Measured in the source, quotes included: 'it''s' has length 7 but a value of 4
        // characters.
        token.length = end - pos;
        tokens.push_back(std::move(token));
        pos = SkipSpaceAndComments(sql, end);
    }
    return tokens;
}

namespace {
std::string Enclose(std::string_view text, char quote)
{
    std::string quoted(1, quote);
    for (char c : text) {
        quoted += c;
        // Doubling is what ReadDelimited undoes: a"b becomes "a""b" and reads back as a"b.
        if (c == quote) quoted += c;
    }
    quoted += quote;
    return quoted;
}
}  // namespace

std::string QuoteName(std::string_view name) { return Enclose(name, '"'); }
std::string QuoteText(std::string_view text) { return Enclose(text, '\''); }
