// Writes the records of one demo practice into its data dictionary: the code
// tables, patients, cases, claims and transactions, each numbered by the
// writer. A record made "deleted" takes its number or chart but is never
// written, the way a record removed in the practice-management system leaves
// the records that name it behind.
#pragma once

#include "demo/DemoChartNumbers.h"
#include "demo/DemoData.h"
#include "demo/DemoRandom.h"
#include "demo/RowInserter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class TDbConnection;

// Whether a record is written or only named by others.
enum class Kept { Yes, Deleted };

// A carrier column of a case: a code, the empty text, or NULL (nothing).
using CarrierSlot = std::optional<std::string>;
using CarrierSlots = std::array<CarrierSlot, 3>;

struct DemoCase {
    std::int32_t number = 0;
    std::string chart;
    CarrierSlots carriers;

    bool Insured() const { return carriers[0] && !carriers[0]->empty(); }
};

// One transaction line.
struct DemoLine {
    std::string procedureCode;
    std::string type;
    std::int32_t amountInCents = 0;
    std::string provider;
    std::int32_t claim = 0;  // 0 or below: on no claim
};

class DemoPracticeWriter {
public:
    DemoPracticeWriter(TDbConnection& dictionary, DemoRandom& random);

    void WriteCodeTables();

    // A new patient with a chart number of their own; returns the chart.
    std::string AddPatient(Kept kept);
    DemoCase AddCase(const std::string& chart, const CarrierSlots& carriers, Kept kept);
    // A claim for the case, dated `day`; returns its number.
    std::int32_t AddClaim(const DemoCase& kase, int day, Kept kept);
    void AddTransaction(const DemoCase& kase, int day, const DemoLine& line);

    int TransactionsWritten() const { return FNextEntry - 1; }

private:
    TDbConnection& FDictionary;
    DemoRandom& FRandom;
    std::int32_t FNextCase = 1;
    std::int32_t FNextClaim = 1;
    std::int32_t FNextEntry = 1;
    DemoChartNumbers FChartNumbers;
    RowInserter FPatients;
    RowInserter FCases;
    RowInserter FClaims;
    RowInserter FTransactions;
};
