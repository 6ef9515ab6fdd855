#include "repair/NumberChoice.h"

#include "db/DbValueText.h"
#include "db/TDbQuery.h"
#include "repair/ParentKeyCheck.h"

#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

// What a row is chosen by: the smaller wins. A case number that is no
// number (another program's text) comes after the numbers, by its text, and
// none at all last; it is not read as a number, so that such a row fails at
// its own turn, with its own message, if it is chosen.
struct Rank {
    std::string chart;
    int caseKind = 0;  // 0 a number, 1 another text, 2 none
    std::int64_t caseNumber = 0;
    std::string caseText;

    bool operator<(const Rank& other) const
    {
        return std::tie(chart, caseKind, caseNumber, caseText) <
               std::tie(other.chart, other.caseKind, other.caseNumber, other.caseText);
    }
};

Rank RankOf(const TDbQuery& search)
{
    std::string caseText = search.FieldAsText("Case Number");
    const std::optional<std::int64_t> number = ParseWholeNumber(caseText);
    const int kind = number ? 0 : HoldsNoValue(caseText) ? 2 : 1;
    return {search.FieldAsText("Chart Number"), kind, number.value_or(0), std::move(caseText)};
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
