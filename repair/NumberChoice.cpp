#include "repair/NumberChoice.h"

#include "db/TDbQuery.h"
#include "repair/ParentKeyCheck.h"

#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

// What a row is chosen by: the smaller wins.
struct Rank {
    std::string chart;
    bool noCase = false;
    std::int32_t caseNumber = 0;

    bool operator<(const Rank& other) const
    {
        return std::tie(chart, noCase, caseNumber) < std::tie(other.chart, other.noCase, other.caseNumber);
    }
};

Rank RankOf(const TDbQuery& search)
{
    const bool noCase = HoldsNoValue(search.FieldAsText("Case Number"));
    return {search.FieldAsText("Chart Number"), noCase, noCase ? 0 : search.FieldAsInteger("Case Number")};
}

struct Best {
    Rank rank;
    int row;
};

}  // namespace

NumberChoice::NumberChoice(std::string numberColumn, bool rowsOfANumberTogether)
    : FNumberColumn(std::move(numberColumn)), FRowsTogether(rowsOfANumberTogether)
{
}

bool NumberChoice::IsChosen(TDbQuery& search, int row)
{
    if (!FChosenYet) Choose(search);
    return row >= 0 && static_cast<std::size_t>(row) < FChosen.size() && FChosen[static_cast<std::size_t>(row)];
}

// Keeps the best row of each number seen, marking it chosen and the one it
// beats not. Where the rows of a number come together, the numbers before
// the current one are settled and forgotten.
void NumberChoice::Choose(TDbQuery& search)
{
    const int current = search.RecNo();
    FChosen.assign(static_cast<std::size_t>(search.RecordCount()), false);
    std::unordered_map<std::string, Best> best;
    for (int row = 0; row < search.RecordCount(); ++row) {
        search.SetRecNo(row);
        std::string number = search.FieldAsText(FNumberColumn);
        if (HoldsNoValue(number)) continue;
        if (FRowsTogether && !best.empty() && !best.contains(number)) best.clear();
        Rank rank = RankOf(search);
        auto [kept, isNew] = best.try_emplace(std::move(number), Best{rank, row});
        if (!isNew) {
            if (!(rank < kept->second.rank)) continue;
            FChosen[static_cast<std::size_t>(kept->second.row)] = false;
            kept->second = {std::move(rank), row};
        }
        FChosen[static_cast<std::size_t>(row)] = true;
    }
    search.SetRecNo(current);
    FChosenYet = true;
}
