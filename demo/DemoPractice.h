// One demo practice: plausible patients, cases, codes, carriers, providers,
// claims and transactions, with orphans of every kind the repair passes mend.
#pragma once

#include <cstdint>
#include <string>

class TDbConnection;

// The most transactions a demo practice takes. It has a patient for every 40
// transactions, and that many patients never run out of chart numbers,
// however their names fall (see DemoChartNumbers.h).
inline constexpr int kDemoMaxTransactions = 140'000'000;

// Throws std::invalid_argument, naming the limit, for more than kDemoMaxTransactions.
void RequireDemoPracticeSize(int transactions);

// Creates the data dictionary of a practice at `dictionaryPath` (which must
// not exist yet) from the reference schema and fills it with `transactions`
// transactions: exactly that many, unless it is less than the few the fixed
// edge cases take. The same seed gives the same rows. The records are
// written in one transaction and numbered by the demo: the Autoinc columns
// are switched to integer for it and back afterwards, so the engine goes on
// numbering after the demo's records. The search indexes are built after the
// records, which is much faster than keeping them up row by row.
//
// Every practice has, whatever its size:
// - transactions naming a missing case, several of them the same missing
//   chart and case; one missing case whose chart is missing too;
// - transactions and cases naming a missing chart, and one missing chart
//   named only by a case;
// - a missing procedure code charged under two transaction types, and
//   transactions with an empty procedure code;
// - missing claims (one of them on a missing case), and transactions whose
//   claim number is 0 or below, which name no claim;
// - missing carriers in each carrier column of the cases, one of them in
//   both the first and the third column of one case; empty and NULL carriers;
// - transactions naming a missing provider, and some with an empty one.
// Beyond those, about 1 in 100 transactions points at something missing.
// Returns the number of transactions written.
int CreateDemoPractice(const std::string& dictionaryPath, int transactions, std::uint64_t seed);

// Fills the empty practice tables of the database `dictionary` is connected
// to (made with SearchIndexes::Later) as CreateDemoPractice does, and builds
// the search indexes. Returns the number of transactions written.
int FillDemoPractice(TDbConnection& dictionary, int transactions, std::uint64_t seed);
