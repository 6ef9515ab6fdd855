// The shape every repair pass shares: open the search, walk its rows handling
// one row at a time (passing over a row whose key holds no value: it names
// no parent), let the front end process pending events after each row
// (and show how far the pass has come, if it shows that), and close the search.
#pragma once

#include "repair/RepairFrontEnd.h"

#include <functional>
#include <initializer_list>
#include <string_view>

class TDbQuery;

// Handles the search's current row (fills and executes the insert). Returns
// whether the row counts as corrected.
using RowHandler = std::function<bool(TDbQuery& search)>;

// What the key of a missing parent is. A code (chart, procedure code,
// carrier, provider) is text, and its empty text is a code like any other,
// which gets its placeholder; only NULL is no value. A number (case, claim)
// holds no value also as an empty text or blanks, which another program may
// write into a number column: stored, it would be NULL.
enum class KeyKind { Code, Number };

// The search of a pass, and its column that holds the key of the missing
// parent. A row whose key holds no value names no parent and is passed over.
struct PassSearch {
    TDbQuery& query;
    const char* keyColumn;
    KeyKind kind = KeyKind::Code;
};

// Returns the number of rows counted. `step` is the step the pass belongs
// to, as its progress names it; the rows passed over count as processed.
int RunPass(RepairStep step, const PassSearch& search, RepairFrontEnd& frontEnd, const RowHandler& handleRow);

// The shape of the cases and claims passes, which write their own numbers
// into an Autoinc column: switch the column to a plain integer, run the pass,
// disconnect (closing every result on the connection), close the search, and
// switch the column back to Autoinc, which connects again. The switch back
// happens also when the search found nothing.
int RunWithNumbersWritable(RepairStep step, TDbQuery& toInteger, const PassSearch& search, TDbQuery& toAutoinc,
                           RepairFrontEnd& frontEnd, const RowHandler& handleRow);

// Reports a placeholder the pass inserted, by its table and key values, to a
// front end that lists placeholders; for any other, builds nothing.
void ReportPlaceholder(RepairFrontEnd& frontEnd, std::string_view table, std::initializer_list<std::string_view> keys);
