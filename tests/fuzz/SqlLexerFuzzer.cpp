// The lexer and the parameters it finds, on any statement:
//   - tokens lie inside the statement, in order, without overlapping;
//   - a quoted text or name written back in its quotes is what was read;
//   - any text quoted with QuoteText (or name with QuoteName) reads back as
//     one token holding exactly that text;
//   - where the engine prepares the statement, its :name parameters are the
//     ones the lexer finds (letter case ignored, as they are bound), so no
//     parameter a query sets goes unbound and none is bound to nothing.
#include "db/AsciiText.h"
#include "db/DbError.h"
#include "db/SqlLexer.h"
#include "db/sqlite/SqliteHandle.h"
#include "tests/fuzz/FuzzInput.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

void CheckSpans(std::string_view sql, const std::vector<SqlToken>& tokens)
{
    std::size_t after = 0;
    for (const SqlToken& token : tokens) {
        Expect(token.offset >= after && token.length > 0 && token.offset + token.length <= sql.size(),
               "a token outside the statement or overlapping the one before");
        after = token.offset + token.length;
    }
}

// A quoted text or name written back in its quotes, the quote doubled
// inside, is the statement's own text; the last token may lack its closing quote.
void CheckQuotedRoundTrip(std::string_view sql, const SqlToken& token)
{
    const std::string_view written = sql.substr(token.offset, token.length);
    std::string quoted;
    if (token.kind == SqlToken::Text) quoted = QuoteText(token.value);
    if (token.kind == SqlToken::QuotedName && written.front() == '"') quoted = QuoteName(token.value);
    if (quoted.empty()) return;
    const bool unclosedAtEnd =
        token.offset + token.length == sql.size() && written == quoted.substr(0, quoted.size() - 1);
    Expect(written == quoted || unclosedAtEnd, "a quoted text or name read otherwise than written");
}

void CheckQuotingReadsBack(std::string_view text)
{
    for (const std::string& quoted : {QuoteText(text), QuoteName(text)}) {
        const std::vector<SqlToken> tokens = TokenizeSql(quoted);
        Expect(tokens.size() == 1 && tokens[0].value == text && tokens[0].length == quoted.size(),
               "a quoted text does not read back as itself: " + quoted);
    }
}

std::vector<std::string> LexerParameters(const std::vector<SqlToken>& tokens)
{
    std::vector<std::string> names;
    for (const SqlToken& token : tokens) {
        if (token.kind == SqlToken::Parameter) names.push_back(AsciiLower(token.value));
    }
    return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

sqlite3* Link()
{
    static const SqlitePtr link = [] {
        SqlitePtr db = OpenSqlite(":memory:", true);
        ExecSql(db.get(), "CREATE TABLE t (a, b, c)");
        return db;
    }();
    return link.get();
}

struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// The engine also reads a parameter's name on over "::" and into "(...)"
// (its Tcl variables): a syntax of its own that the dialect does not have.
bool IsEngineOwnSyntax(const std::string& name)
{
    return name.find("::") != std::string::npos || name.find('(') != std::string::npos;
}

// The :name parameters of a statement the engine prepares (its $, @ and ?
// parameters are not the dialect's), nothing when it does not prepare it.
std::optional<std::vector<std::string>> EngineParameters(std::string_view sql)
{
    try {
        const Statement runnable(Link(), sql);  // one statement, as the sessions take it
    } catch (const DbError&) {
        return std::nullopt;
    }
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(Link(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, Finalizer> statement(raw);
    std::vector<std::string> names;
    for (int index = 1; index <= sqlite3_bind_parameter_count(raw); ++index) {
        const char* name = sqlite3_bind_parameter_name(raw, index);
        if (name && IsEngineOwnSyntax(name)) return std::nullopt;  // e.g. $a::t
        if (name && name[0] == ':') names.push_back(AsciiLower(name + 1));
    }
    return names;
}

void CheckEngineParameters(std::string_view sql, const std::vector<SqlToken>& tokens)
{
    const std::optional<std::vector<std::string>> engineNames = EngineParameters(sql);
    if (!engineNames) return;
    const std::vector<std::string> lexerNames = LexerParameters(tokens);
    for (const std::string& name : *engineNames)
        Expect(Contains(lexerNames, name), "the engine binds a parameter the lexer does not find: " + name);
    for (const std::string& name : lexerNames)
        Expect(Contains(*engineNames, name), "the lexer finds a parameter the engine does not bind: " + name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view sql = InputText(data, size);
    const std::vector<SqlToken> tokens = TokenizeSql(sql);
    CheckSpans(sql, tokens);
    for (const SqlToken& token : tokens) CheckQuotedRoundTrip(sql, token);
    CheckQuotingReadsBack(sql);
    CheckEngineParameters(sql, tokens);
    return 0;
}
