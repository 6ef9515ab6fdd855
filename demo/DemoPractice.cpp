/*
 * Fills a practice with random but repeatable rows, written through one DemoPracticeWriter that
 * draws from the same generator. Fill writes the code tables, then the fixed edge cases, then
 * random patients with their cases, and then visits until the requested number of transactions is
 * reached. On the way, cases are sorted into three lists by what is missing around them, and a
 * visit with a fault on its case or patient takes its case from the matching list.
 * FillDemoPractice wraps this in one database transaction, in which the number columns are plain
 * integers while the rows go in.
 */
#include "demo/DemoPractice.h"

#include "db/ColumnSwitchStatement.h"
#include "db/DbTransaction.h"
#include "db/TDbConnection.h"
#include "db/TDbQuery.h"
#include "demo/DemoChartNumbers.h"
#include "demo/DemoPracticeWriter.h"
#include "demo/PracticeSchema.h"

#include <algorithm>
#include <climits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kDaysOfBusiness = 3 * 365;
// Two charges on average plus a payment in 2 of 5 visits make the 2.4 lines. So 12 faulty visits
// in 1000 spoil about 24 of 2400 lines, or 1 in 100.
constexpr std::uint32_t kFaultyVisitsPerMille = 12;  // a visit has 2.4 lines on average; a fault spoils 2 of them
// Lets the edge cases write their lines in full, even where the requested size is smaller than
// what they take.
constexpr int kNoLineLimit = INT_MAX;
constexpr int kTransactionsPerPatient = 40;
// Applies below 1200 transactions, where one patient per 40 would give fewer than 30.
constexpr int kFewestPatients = 30;
constexpr int kEdgeCasePatients = 4;  // the patients AddEdgeCases adds
// Compares the patient total, 140,000,000 / 40 + 4 = 3,500,004, with the charts of a single stem,
// so the numbers suffice even if every patient's name gives the same stem. Raising the limit or
// lowering the transactions per patient must keep this true.
static_assert(kDemoMaxTransactions / kTransactionsPerPatient + kEdgeCasePatients <= kDemoChartsPerStem,
              "the largest demo practice must not run out of chart numbers");

// The columns the engine numbers, which the demo numbers itself.
const struct {
    const char* table;
    const char* column;
} kNumberColumns[] = {{"MWCAS", "Case Number"}, {"MWCLA", "Claim Number"}, {"MWTRN", "Entry Number"}};

// Runs one statement per number column. It is called twice, to Integer before the demo inserts its
// own numbers and back to Autoinc once the rows are in.
void SwitchNumberColumns(TDbConnection& dictionary, SwitchTo type)
{
    TDbQuery alter("SwitchNumberColumn", dictionary);
    for (const auto& number : kNumberColumns) {
        alter.SetSql(ColumnSwitchLines(number.table, number.column, type));
        alter.ExecSQL();
    }
}

// What is wrong with a visit's records, if anything.
enum class Fault {
    None,
    DeletedCase,     // the case is gone, and so is its claim
    DeletedPatient,  // the case is there, its patient is gone
    DeletedClaim,
    DeletedProvider,
    EmptyProvider,
    DeletedProcedure,  // on the first charge
    EmptyProcedure,    // on the first charge
};

// What AddVisits draws from once it has decided that a visit is faulty, which is why None is
// absent. A new fault must be added here too, or random visits will not have it.
const Fault kFaults[] = {
    Fault::DeletedCase,   Fault::DeletedPatient,   Fault::DeletedClaim,   Fault::DeletedProvider,
    Fault::EmptyProvider, Fault::DeletedProcedure, Fault::EmptyProcedure,
};

// The entries of a fixed list that `wanted` accepts.
template <typename Entry, typename Wanted>
std::vector<const Entry*> Entries(std::span<const Entry> entries, Wanted wanted)
{
    // The pointers lead into the list behind the span, so that list must outlive the result.
    std::vector<const Entry*> selected;
    for (const Entry& entry : entries)
        if (wanted(entry)) selected.push_back(&entry);
    return selected;
}

// The types become std::string because == on two const char* would compare addresses, not text.
bool IsCharge(const DemoProcedure& procedure)
{
    return std::string(procedure.type) == "A" || std::string(procedure.type) == "B";
}

template <typename Entry>
bool Present(const Entry& entry)
{
    return !entry.deleted;
}
template <typename Entry>
bool Deleted(const Entry& entry)
{
    return entry.deleted;
}

// Holds the state of one run. The lists of cases grow in AddEdgeCases and AddPatients and are read
// by AddVisits.
class DemoPractice {
public:
    DemoPractice(TDbConnection& dictionary, int transactions, std::uint64_t seed);

    int Fill();

private:
    void AddEdgeCases();
    void AddPatients(int count);
    void AddVisits();
    void AddVisit(const DemoCase& kase, Fault fault, int day, int charges, int maxLines);
    CarrierSlots RandomCarriers();
    CarrierSlot NoCarrier();
    DemoLine Charge(Fault fault);

    // Declared before FWriter, which receives a reference to it. The order of draws decides the
    // rows, so an added or moved draw changes what a given seed produces from there on.
    DemoRandom FRandom;
    DemoPracticeWriter FWriter;
    // The number of transactions to reach. AddVisits stops there, but AddEdgeCases does not look
    // at it.
    int FTransactions;
    std::vector<DemoCase> FCases;  // kept cases of kept patients
    // These cases were never written; their numbers and charts live on here so that transactions
    // can name them.
    std::vector<DemoCase> FDeletedCases;
    std::vector<DemoCase> FCasesOfDeletedPatients;
    std::vector<const DemoProcedure*> FCharges =
        Entries(DemoProcedures(), [](const DemoProcedure& p) { return IsCharge(p) && !p.deleted; });
    std::vector<const DemoProcedure*> FDeletedCharges =
        Entries(DemoProcedures(), [](const DemoProcedure& p) { return IsCharge(p) && p.deleted; });
    std::vector<const DemoCarrier*> FCarriers = Entries(DemoCarriers(), Present<DemoCarrier>);
    std::vector<const DemoCarrier*> FDeletedCarriers = Entries(DemoCarriers(), Deleted<DemoCarrier>);
    std::vector<const DemoProvider*> FProviders = Entries(DemoProviders(), Present<DemoProvider>);
    std::vector<const DemoProvider*> FDeletedProviders = Entries(DemoProviders(), Deleted<DemoProvider>);
};

DemoPractice::DemoPractice(TDbConnection& dictionary, int transactions, std::uint64_t seed)
    : FRandom(seed), FWriter(dictionary, FRandom), FTransactions(transactions)
{
}

// The edge cases must come before the patients, since AddEdgeCases takes FCases.front() to be its
// own first case. They also put at least one entry into each list of cases, so AddVisits has
// something to pick for whichever fault it draws.
int DemoPractice::Fill()
{
    FWriter.WriteCodeTables();
    AddEdgeCases();
    AddPatients(std::max(kFewestPatients, FTransactions / kTransactionsPerPatient));
    AddVisits();
    return FWriter.TransactionsWritten();
}

// Writes 14 transactions, plus a payment for up to seven visits, so between 14 and 21 whatever the
// requested size.
void DemoPractice::AddEdgeCases()
{
    // A patient removed with one of their cases: three transactions name the
    // same missing chart and case, on a claim that was removed with the case.
    const DemoCase goneWithPatient =
        FWriter.AddCase(FWriter.AddPatient(Kept::Deleted), {"MCR01", "", ""}, Kept::Deleted);
    // The first carrier makes the case insured, so AddVisit takes a claim number for it, and the
    // fault leaves that claim unwritten.
    AddVisit(goneWithPatient, Fault::DeletedCase, 1, 3, kNoLineLimit);
    FDeletedCases.push_back(goneWithPatient);

    // A removed patient whose case stays, once with and once without transactions.
    FWriter.AddCase(FWriter.AddPatient(Kept::Deleted), {"", "", ""}, Kept::Yes);
    const DemoCase leftBehind = FWriter.AddCase(FWriter.AddPatient(Kept::Deleted), {"CBG01", "", ""}, Kept::Yes);
    AddVisit(leftBehind, Fault::None, 2, 1, kNoLineLimit);
    FCasesOfDeletedPatients.push_back(leftBehind);

    // A case removed from a patient who stays.
    const std::string chart = FWriter.AddPatient(Kept::Yes);
    const DemoCase removed = FWriter.AddCase(chart, {"", "", ""}, Kept::Deleted);
    // Without a first carrier there is no claim here, so these lines carry claim number 0, unlike
    // those of the first removed case.
    AddVisit(removed, Fault::DeletedCase, 3, 2, kNoLineLimit);
    FDeletedCases.push_back(removed);

    // Carriers: missing in each column, one missing in the first and the third
    // column of the same case, empty and NULL.
    const CarrierSlots carrierCases[] = {
        {kCarrierInFirstAndThird, "SMM01", kCarrierInFirstAndThird},
        {"MCR01", kCarrierInSecond, ""},
        {"NGH01", "", kCarrierInThird},
        {"", "", ""},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const CarrierSlots& carriers : carrierCases) FCases.push_back(FWriter.AddCase(chart, carriers, Kept::Yes));

    // Transaction-level faults on a case that is in order.
    const DemoCase& insured = FCases.front();
    FWriter.AddTransaction(insured, 4, {kCodeUnderTwoTypes, "A", 2000, "RJP", 0});
    FWriter.AddTransaction(insured, 4, {kCodeUnderTwoTypes, "B", 2000, "RJP", 0});
    for (Fault fault : {Fault::EmptyProcedure, Fault::EmptyProvider, Fault::DeletedProvider, Fault::DeletedClaim})
        AddVisit(insured, fault, 5, 1, kNoLineLimit);
    FWriter.AddTransaction(insured, 6, {"WO", "M", -1500, "MKS", 0});
    // A negative claim number names no claim, just as 0 does; the two adjustments cover both
    // forms.
    FWriter.AddTransaction(insured, 6, {"WO", "M", -500, "MKS", -1});
}

CarrierSlot DemoPractice::NoCarrier() { return FRandom.Chance(1, 2) ? CarrierSlot("") : CarrierSlot(); }

CarrierSlots DemoPractice::RandomCarriers()
{
    // Braces evaluate their elements from left to right, which keeps the order of the draws fixed.
    CarrierSlots carriers{NoCarrier(), NoCarrier(), NoCarrier()};
    // Four cases in five have a first carrier. The second and third are drawn independently of
    // each other, so a case can have a third carrier without a second.
    if (!FRandom.Chance(1, 5)) {
        carriers[0] = FRandom.Pick(FCarriers)->code;
        if (FRandom.Chance(3, 10)) carriers[1] = FRandom.Pick(FCarriers)->code;
        if (FRandom.Chance(1, 20)) carriers[2] = FRandom.Pick(FCarriers)->code;
    }
    // Can hit any column, also of a case that had no carrier. In the first column it makes the
    // case insured by a carrier that does not exist.
    if (FRandom.Chance(1, 100)) carriers[FRandom.Below(3)] = FRandom.Pick(FDeletedCarriers)->code;
    return carriers;
}

void DemoPractice::AddPatients(int count)
{
    for (int i = 0; i < count; ++i) {
        const Kept patientKept = FRandom.Chance(1, 100) ? Kept::Deleted : Kept::Yes;
        const std::string chart = FWriter.AddPatient(patientKept);
        for (int cases = FRandom.Between(1, 3); cases > 0; --cases) {
            // Half the cases of a deleted patient go with the patient and the others stay behind,
            // so both kinds of orphan occur.
            const bool caseDeleted = FRandom.Chance(1, patientKept == Kept::Deleted ? 2 : 100);
            DemoCase kase = FWriter.AddCase(chart, RandomCarriers(), caseDeleted ? Kept::Deleted : Kept::Yes);
            // The deleted case is tested first, so a case that is missing together with its
            // patient counts as a deleted case.
            if (caseDeleted)
                FDeletedCases.push_back(std::move(kase));
            else if (patientKept == Kept::Deleted)
                FCasesOfDeletedPatients.push_back(std::move(kase));
            else
                FCases.push_back(std::move(kase));
        }
    }
}

void DemoPractice::AddVisits()
{
    while (FWriter.TransactionsWritten() < FTransactions) {
        const int written = FWriter.TransactionsWritten();
        // Spreads the visits evenly in order of time: with 600 of 1200 written, 600 * 1095 / 1200
        // gives day 547. The product needs 64 bits, as 140,000,000 * 1095 is far beyond an int.
        // The loop condition keeps the day below 1095 and the divisor above zero.
        const int day = static_cast<int>(static_cast<long long>(written) * kDaysOfBusiness / FTransactions);
        const Fault fault = FRandom.Chance(kFaultyVisitsPerMille, 1000) ? FRandom.Pick(kFaults) : Fault::None;
        const DemoCase& kase = fault == Fault::DeletedCase      ? FRandom.Pick(FDeletedCases)
                               : fault == Fault::DeletedPatient ? FRandom.Pick(FCasesOfDeletedPatients)
                                                                : FRandom.Pick(FCases);
        // The remaining count caps the visit, so the total is met exactly: with one transaction
        // left, a visit of three charges writes one. At least one line is written each time, so
        // the loop ends.
        AddVisit(kase, fault, day, FRandom.Between(1, 3), FTransactions - written);
    }
}

// Leaves provider and claim for AddVisit to fill in. An empty code has no entry to take a type and
// fee from, so it gets fixed ones.
DemoLine DemoPractice::Charge(Fault fault)
{
    if (fault == Fault::EmptyProcedure) return {"", "A", 5000, "", 0};
    const DemoProcedure& procedure = *FRandom.Pick(fault == Fault::DeletedProcedure ? FDeletedCharges : FCharges);
    return {procedure.code, procedure.type, procedure.amountInCents, "", 0};
}

// Writes up to `charges` charge lines and perhaps a payment, which share one provider and one
// claim. Provider and claim faults therefore touch each line, whereas a procedure fault touches
// only the first.
void DemoPractice::AddVisit(const DemoCase& kase, Fault fault, int day, int charges, int maxLines)
{
    const std::string provider = fault == Fault::DeletedProvider ? FRandom.Pick(FDeletedProviders)->code
                                 : fault == Fault::EmptyProvider ? ""
                                                                 : FRandom.Pick(FProviders)->code;
    const bool claimGone = fault == Fault::DeletedCase || fault == Fault::DeletedClaim;
    // A deleted claim needs a claim number to name even when the case is uninsured, so that fault
    // forces one.
    const bool onClaim = kase.Insured() || fault == Fault::DeletedClaim;
    const std::int32_t claim = onClaim ? FWriter.AddClaim(kase, day, claimGone ? Kept::Deleted : Kept::Yes) : 0;

    std::int32_t charged = 0;
    int lines = 0;
    for (; lines < charges && lines < maxLines; ++lines) {
        DemoLine line = Charge(lines == 0 ? fault : Fault::None);
        line.provider = provider;
        line.claim = claim;
        charged += line.amountInCents;
        FWriter.AddTransaction(kase, day, line);
    }
    // The payment counts against the limit too, so it is dropped when the charges have used it up.
    if (lines < maxLines && FRandom.Chance(2, 5)) {
        // Payments are negative: charges of 5000 cents paid at 33 percent give -1650. The division
        // drops fractions of a cent.
        const std::int32_t paid = -charged * FRandom.Between(20, 80) / 100;
        const char* code = onClaim ? "INSPAY" : FRandom.Chance(1, 2) ? "CASH" : "CCARD";
        FWriter.AddTransaction(kase, day, {code, onClaim ? "D" : "J", paid, provider, onClaim ? claim : 0});
    }
}

}  // namespace

void RequireDemoPracticeSize(int transactions)
{
    if (transactions > kDemoMaxTransactions)
        throw std::invalid_argument("A demo practice takes at most " + std::to_string(kDemoMaxTransactions) +
                                    " transactions");
}

int CreateDemoPractice(const std::string& dictionaryPath, int transactions, std::uint64_t seed)
{
    // Checked before the dictionary is created, although FillDemoPractice checks again, so that a
    // refused size leaves no new dictionary behind.
    RequireDemoPracticeSize(transactions);
    CreatePracticeDictionary(dictionaryPath, SearchIndexes::Later);
    TDbConnection dictionary("DemoPractice");
    dictionary.SetConnectPath(dictionaryPath);
    return FillDemoPractice(dictionary, transactions, seed);
}

int FillDemoPractice(TDbConnection& dictionary, int transactions, std::uint64_t seed)
{
    RequireDemoPracticeSize(transactions);
    DbTransaction transaction(dictionary);
    SwitchNumberColumns(dictionary, SwitchTo::Integer);
    // The DemoPractice is a temporary that ends with this statement, so the writer and its
    // inserters are gone before the tables are altered again.
    const int written = DemoPractice(dictionary, transactions, seed).Fill();
    SwitchNumberColumns(dictionary, SwitchTo::Autoinc);
    CreateSearchIndexes(dictionary);
    // Comes last, so the switch back to Autoinc and the indexes are committed together with the
    // rows.
    transaction.Commit();
    return written;
}
