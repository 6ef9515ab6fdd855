// The lexical rules of the statement dialect: names bare, in "double quotes",
// in [brackets] or in `backticks`; texts in 'single quotes' (a doubled quote
// stands for one); parameters written :name; comments -- to line end and /* */.
// The query objects use it to find their parameters, the engine to recognise
// the statements it handles itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct SqlToken {
    enum Kind { Word, QuotedName, Text, Parameter, Number, Symbol };
    Kind kind;
    std::string value;       // the name without its quotes, the text without its quotes, the parameter without ':'
    std::size_t offset = 0;  // where the token starts in the statement
    std::size_t length = 0;  // how many characters it takes there

    bool isName() const { return kind == Word || kind == QuotedName; }
    // A bare word equal to the keyword, letter case ignored.
    bool isKeyword(std::string_view keyword) const;
    bool isSymbol(char c) const { return kind == Symbol && value.size() == 1 && value[0] == c; }
};

std::vector<SqlToken> TokenizeSql(std::string_view sql);

// A name as the engine reads it back: in double quotes, inner quotes doubled.
std::string QuoteName(std::string_view name);
// A text literal: in single quotes, inner quotes doubled.
std::string QuoteText(std::string_view text);
