// Which search row gives the placeholder of a missing case or claim number.
// Transactions may name one missing number in several rows of a search
// (under several charts, or several chart and case pairs); exactly one of
// them gives the placeholder, the others are passed over. The one chosen is
// the row with the smallest chart number (compared byte by byte, trailing
// blanks aside), then the smallest case number (a row without a case number
// after those with one; one that is no number, as another program may write
// it, between them), whatever order the engine returns the rows in.
// Rows whose number holds no value are never chosen.
#pragma once

#include <string>
#include <vector>

class TDbQuery;

class NumberChoice {
public:
    // `numberColumn` holds the missing number; the search has the columns
    // "Chart Number" and "Case Number" too. `rowsOfANumberTogether` tells a
    // search ordered by the number, whose choice needs to keep only the rows
    // of one number in view at a time.
    NumberChoice(std::string numberColumn, bool rowsOfANumberTogether);

    // Whether the row of the open search is the one chosen for its number.
    // The first call reads the whole result once (leaving the search on
    // the row it was on).
    bool IsChosen(TDbQuery& search, int row);

private:
    void Choose(TDbQuery& search);

    std::string FNumberColumn;
    bool FRowsTogether;
    bool FChosenYet = false;
    std::vector<bool> FChosen;  // by row
};
