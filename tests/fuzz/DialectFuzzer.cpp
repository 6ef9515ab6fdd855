// The translation for the server, with the catalogue given as data: the
// input's first line holds the names the server stores (separated by
// blanks: a table as `table`, a column as `table.column`), the rest is the
// statement. The translation must keep:
//   - the quoted texts, each as written and in the same order;
//   - one $n for each parameter name (letter case ignored), numbered from 1,
//     a target slot for each, and no :name left but the "::type" casts.
// In a CREATE statement a column type the server names otherwise is sent
// without the width written after it, and whatever that held: there the
// texts sent need only be written ones, in order, and the parameters
// numbered written ones, each once.
#include "db/AsciiText.h"
#include "db/SqlLexer.h"
#include "db/postgres/PgDialect.h"
#include "tests/fuzz/FuzzInput.h"

#include <algorithm>
#include <vector>

namespace {

// Some of the server's keywords, as the catalogue lists them (lower case).
const char* const Keywords[] = {"all",    "and",   "as",    "by",         "case",   "check",  "create",   "default",
                                "delete", "desc",  "from",  "group",      "in",     "insert", "into",     "is",
                                "join",   "left",  "not",   "null",       "on",     "or",     "order",    "primary",
                                "select", "set",   "table", "true",       "false",  "union",  "update",   "user",
                                "values", "where", "with",  "references", "unique", "limit",  "distinct", "end"};

void AddName(NameCatalogue& catalogue, std::string_view name)
{
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        catalogue.addTable(std::string(name));
        return;
    }
    catalogue.addTable(std::string(name.substr(0, dot)));
    catalogue.addColumn(std::string(name.substr(0, dot)), std::string(name.substr(dot + 1)));
}

NameCatalogue CatalogueOf(std::string_view names)
{
    NameCatalogue catalogue;
    for (const char* keyword : Keywords) catalogue.addKeyword(keyword);
    for (std::size_t start = 0; start < names.size();) {
        std::size_t end = std::min(names.find(' ', start), names.size());
        if (end > start) AddName(catalogue, names.substr(start, end - start));
        start = end + 1;
    }
    return catalogue;
}

std::vector<std::string> Texts(const std::vector<SqlToken>& tokens)
{
    std::vector<std::string> texts;
    for (const SqlToken& token : tokens) {
        if (token.kind == SqlToken::Text) texts.push_back(token.value);
    }
    return texts;
}

bool IsCast(std::string_view sql, const SqlToken& token)
{
    return token.kind == SqlToken::Parameter && token.offset > 0 && sql[token.offset - 1] == ':';
}

std::vector<std::string> ParameterNames(std::string_view sql, const std::vector<SqlToken>& tokens)
{
    std::vector<std::string> names;
    for (const SqlToken& token : tokens) {
        if (token.kind != SqlToken::Parameter || IsCast(sql, token)) continue;
        const std::string name = AsciiLower(token.value);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

// The numbers of the $n the translation holds outside its texts and names.
std::vector<std::size_t> Placeholders(const std::vector<SqlToken>& tokens)
{
    std::vector<std::size_t> numbers;
    for (std::size_t at = 0; at + 1 < tokens.size(); ++at) {
        const SqlToken& dollar = tokens[at];
        const SqlToken& number = tokens[at + 1];
        if (!dollar.isSymbol('$') || number.kind != SqlToken::Number || number.offset != dollar.offset + 1) continue;
        if (!std::all_of(number.value.begin(), number.value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        numbers.push_back(number.value.size() > 9 ? 0 : std::stoul(number.value));
    }
    return numbers;
}

// Whether `part` is `whole` with some of its items left out, the others in order.
bool IsKeptInOrder(const std::vector<std::string>& part, const std::vector<std::string>& whole)
{
    std::size_t at = 0;
    for (const std::string& item : whole) {
        if (at < part.size() && part[at] == item) ++at;
    }
    return at == part.size();
}

// Equal, or for a CREATE statement kept in order: a column type the server
// names otherwise is sent without what its width was written with.
bool Kept(const std::vector<std::string>& sent, const std::vector<std::string>& written, bool create)
{
    return create ? IsKeptInOrder(sent, written) : sent == written;
}

// Whether each of `names` is one of `among`, and none comes twice.
bool IsEachOnceAmong(const std::vector<std::string>& names, const std::vector<std::string>& among)
{
    for (auto at = names.begin(); at != names.end(); ++at) {
        if (std::find(among.begin(), among.end(), *at) == among.end() || std::find(names.begin(), at, *at) != at)
            return false;
    }
    return true;
}

std::vector<std::string> Lowered(const std::vector<std::string>& names)
{
    std::vector<std::string> lowered;
    for (const std::string& name : names) lowered.push_back(AsciiLower(name));
    return lowered;
}

void CheckTranslation(std::string_view sql, const std::vector<SqlToken>& tokens, const PgStatement& statement)
{
    const bool create = !tokens.empty() && tokens[0].isKeyword("create");
    const std::vector<SqlToken> sent = TokenizeSql(statement.text);
    Expect(Kept(Texts(sent), Texts(tokens), create), "the quoted texts changed: " + statement.text);

    const std::vector<std::string> names = ParameterNames(sql, tokens);
    const std::vector<std::string> numbered = Lowered(statement.paramNames);
    Expect(create ? IsEachOnceAmong(numbered, names) : numbered == names, "parameters numbered otherwise than named");
    Expect(statement.targets.size() == statement.paramNames.size(), "a parameter without its target slot");
    // A CREATE statement's column types are sent as the server names them or
    // as written, parameters in their widths too: the parameters of one cannot
    // be told from its text alone.
    if (create) return;
    if (Placeholders(tokens).empty()) {  // a $n written in the statement itself is sent as written
        for (std::size_t number : Placeholders(sent))
            Expect(number >= 1 && number <= statement.paramNames.size(),
                   "a $n beyond the parameters: " + statement.text);
    }
    for (const SqlToken& token : sent)
        Expect(token.kind != SqlToken::Parameter || IsCast(statement.text, token), "a :name left in " + statement.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [names, sql] = FirstLineAndRest(InputText(data, size));
    const std::vector<SqlToken> tokens = TokenizeSql(sql);
    CheckTranslation(sql, tokens, TranslateStatement(sql, tokens, CatalogueOf(names)));
    return 0;
}
