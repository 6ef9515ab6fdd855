/*
 * Builds the list kind by kind: it first counts the naming rows in up to three tables, then reads
 * the placeholder rows and joins the two in memory by key. That takes one grouped query per naming
 * table instead of one per placeholder. A map of counts holds only keys that some row names, so a
 * key absent from it means zero, whereas a missing map means that the table cannot name the kind.
 */
#include "repair/PlaceholderList.h"

#include "db/DbValueText.h"
#include "db/TDbQuery.h"
#include "repair/PlaceholderStatements.h"

#include <map>

namespace {

// How many rows of `naming` name each placeholder of the kind, by its key;
// nothing when no row of that table can name one.
std::optional<std::map<std::string, long long>> NamingCounts(TDbConnection& datapath, const PlaceholderKind& kind,
                                                             const NamingRows& naming)
{
    if (!naming.table) return std::nullopt;
    TDbQuery count(std::string("qryNaming") + kind.table.table + "In" + naming.table, datapath,
                   PlaceholderNamingCount(kind, naming));
    count.Open();
    std::map<std::string, long long> counts;
    // A count whose text does not parse as a whole number is taken as 0.
    for (count.First(); !count.Eof(); count.Next())
        counts[count.FieldAsText(kNamedKey)] = ParseWholeNumber(count.FieldAsText(kNamingRows)).value_or(0);
    return counts;
}

// A carrier, for instance, gets no transaction count at all, since its naming gives no table
// there, but gets 0 cases when no case names it.
std::optional<long long> CountOf(const std::optional<std::map<std::string, long long>>& counts, const std::string& key)
{
    if (!counts) return std::nullopt;
    const auto found = counts->find(key);
    return found == counts->end() ? 0 : found->second;
}

void ListKind(TDbConnection& datapath, const PlaceholderSearch& search, std::vector<RemainingPlaceholder>& list)
{
    const PlaceholderKind& kind = search.kind;
    const auto transactions = NamingCounts(datapath, kind, search.naming.transactions);
    const auto cases = NamingCounts(datapath, kind, search.naming.cases);
    const auto claims = NamingCounts(datapath, kind, search.naming.claims);

    TDbQuery rows(std::string("qryPlaceholders") + kind.table.table, datapath, PlaceholderRows(kind));
    rows.Open();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        RemainingPlaceholder remaining;
        remaining.placeholder.table = kind.table.table;
        for (const std::string& column : kind.reportedAs)
            remaining.placeholder.keys.push_back(rows.FieldAsText(column));
        if (kind.insertedColumn) remaining.inserted = rows.FieldAsText(kind.insertedColumn);
        // The key column has to be among the columns PlaceholderRows selects, which are those of
        // reportedAs and the insertion date. It is read as text, just as the keys of the maps
        // were, so that the lookups match.
        const std::string key = rows.FieldAsText(kind.table.key);
        remaining.transactions = CountOf(transactions, key);
        remaining.cases = CountOf(cases, key);
        remaining.claims = CountOf(claims, key);
        list.push_back(std::move(remaining));
    }
}

}  // namespace

std::vector<RemainingPlaceholder> ListRemainingPlaceholders(TDbConnection& datapath)
{
    std::vector<RemainingPlaceholder> list;
    for (const PlaceholderSearch& search : kPlaceholderSearches) ListKind(datapath, search, list);
    return list;
}
