// The names a statement may use on the server, for reading names the way
// the dialect does: regardless of letter case.
//
// The server keeps a name's letter case when it was quoted and folds a bare
// name to lower case. The dialect ignores letter case altogether: a table
// created as MWCAS is mwcas on the server, a column created as "Case Number"
// keeps its spelling, and statements may write [case number] or the bare
// Description for "Description". So a name that the server would not find as
// written, while the catalogue holds exactly one spelling of it in another
// letter case, is sent in that spelling. Names the server finds as written,
// names it does not know at all (new tables, aliases) and the server's
// keywords written bare are sent as they are.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class NameCatalogue {
public:
    // Adds a name of a table or column as the server stores it.
    void addName(const std::string& name);
    // Adds one of the server's keywords (in lower case).
    void addKeyword(const std::string& keyword);

    // The spelling to send for a quoted name, nothing to keep it as written.
    std::optional<std::string> quotedName(const std::string& name) const;
    // The spelling to send (quoted) for a bare word, nothing to keep it bare.
    std::optional<std::string> bareName(const std::string& word) const;

private:
    std::optional<std::string> onlyOtherSpelling(const std::string& name) const;

    std::unordered_set<std::string> FNames;
    std::unordered_map<std::string, std::vector<std::string>> FSpellings;  // by lower case
    std::unordered_set<std::string> FKeywords;
};

// The query that lists the catalogue: rows of (kind, name), kind 'k' for a
// keyword and 'n' for a table or column of the schemas on the search path.
extern const char* const NameCatalogueQuery;
