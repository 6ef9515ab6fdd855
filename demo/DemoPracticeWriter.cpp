/*
 * Turns patients, cases, claims and transaction lines into rows, one inserter per table, and hands
 * out their numbers from counters that start at 1. A deleted record goes through the same
 * numbering but returns before its insert, so later rows can name something that is not there.
 * Each insert lists its values in the order of the matching column list below, and the two must be
 * changed together. What is not passed in comes from the fixed demo data, constants or the shared
 * generator, so the order of calls affects the rows.
 */
#include "demo/DemoPracticeWriter.h"

#include "db/TDbConnection.h"
#include "demo/DemoCalendar.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Filled by AddPatient, by position: a column added or moved here needs the same change in the
// values there.
const std::vector<std::string> kPatientColumns = {"Chart Number",      "Last Name",     "First Name", "Middle Initial",
                                                  "Street 1",          "City",          "State",      "Zip Code",
                                                  "Phone 1",           "Date of Birth", "Sex",        "EntityType",
                                                  "Assigned Provider", "Date Created"};

// Filled by AddCase. The guarantor gets the case's own chart number, and the three carrier columns
// can hold NULL.
const std::vector<std::string> kCaseColumns = {"Case Number",
                                               "Chart Number",
                                               "Description",
                                               "Guarantor",
                                               "Print Patient Statements",
                                               "Case Closed",
                                               "Cash Case",
                                               "Insurance Carrier #1",
                                               "Insurance Carrier #2",
                                               "Insurance Carrier #3",
                                               "Policy Number 1",
                                               "Assigned Provider",
                                               "Referring Provider",
                                               "Date Created"};

const std::vector<std::string> kClaimColumns = {"Claim Number",        "Chart Number",        "Case Number",
                                                "Claim Status 1",      "Claim Status 2",      "Claim Status 3",
                                                "Date Created",        "Insurance Carrier 1", "Insurance Carrier 2",
                                                "Insurance Carrier 3", "Billing Method 1",    "Batch Number 1"};

// Filled by AddTransaction. Chart, case, procedure, provider and claim are stored as they are
// passed in, without a check that such a record exists; this is how the orphans get into the
// table.
const std::vector<std::string> kTransactionColumns = {
    "Entry Number",     "Chart Number",     "Case Number",  "Date From",   "Document Number",
    "Procedure Code",   "Transaction Type", "Units",        "Amount",      "Attending Provider",
    "Place of Service", "Diagnosis Code 1", "Claim Number", "Date Created"};

const std::vector<std::string> kProcedureColumns = {"Code 1",       "Code 2",
                                                    "Code 3",       "Inactive",
                                                    "Description",  "Type",
                                                    "Approved",     "Patient Only Responsible",
                                                    "Taxable",      "Purchased Service",
                                                    "Amount A",     "Default Units",
                                                    "Date Modified"};

const std::vector<std::string> kCarrierColumns = {"Code",
                                                  "Name",
                                                  "Street 1",
                                                  "City",
                                                  "State",
                                                  "Phone",
                                                  "Type",
                                                  "Procedure Code Set",
                                                  "Diagnosis Code Set",
                                                  "InActive",
                                                  "Complimentary_Crossover",
                                                  "SendOrderingProvider",
                                                  "SendPracticeTaxonomy",
                                                  "Delay Secondary Billing",
                                                  "Default Billing Method",
                                                  "Default Billing Method 2",
                                                  "Default Billing Method 3",
                                                  "EMC Max Transactions",
                                                  "Date Modified"};

const std::vector<std::string> kProviderColumns = {"Code",         "Last Name", "First Name", "Middle Initial",
                                                   "Credentials",  "Inactive",  "Phone",      "National Provider ID",
                                                   "Date Modified"};

// Yes/no columns are written as integers.
constexpr std::int32_t kTrue = 1;
constexpr std::int32_t kFalse = 0;
constexpr const char* kPlaceOfService = "11";  // office

// Keeps the difference between an empty carrier and none: an empty string stays an empty string,
// and a slot without a value becomes a null cell.
CellValue Slot(const CarrierSlot& slot)
{
    if (slot) return *slot;
    return nullptr;
}

// Writes the sign on its own because integer division would lose it for small amounts: -50 / 100
// is 0, yet the text must be "-0.50". Likewise, -1500 becomes "-15.00".
std::string Money(std::int32_t cents)
{
    char text[24];
    std::snprintf(text, sizeof text, "%s%d.%02d", cents < 0 ? "-" : "", std::abs(cents) / 100, std::abs(cents) % 100);
    return text;
}

// A phone number from the range set aside for fiction.
std::string Phone(DemoRandom& random)
{
    // The last two digits run from 00 to 99, so there are 100 different numbers and rows may share
    // one.
    char text[16];
    std::snprintf(text, sizeof text, "(503)555-01%02u", random.Below(100));
    return text;
}

// The date without its dashes, so 2020-03-05 gives 20200305. Transactions of the same day share
// the number, whichever patient they belong to.
std::string DocumentNumber(int day)
{
    std::string date = DemoDate(day);  // YYYY-MM-DD
    return date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2);
}

}  // namespace

// These four inserters live as long as the writer, because patients, cases, claims and
// transactions arrive interleaved. The code tables are filled in one go and use inserters local to
// WriteCodeTables.
DemoPracticeWriter::DemoPracticeWriter(TDbConnection& dictionary, DemoRandom& random)
    : FDictionary(dictionary), FRandom(random), FPatients(dictionary, "MWPAT", kPatientColumns),
      FCases(dictionary, "MWCAS", kCaseColumns), FClaims(dictionary, "MWCLA", kClaimColumns),
      FTransactions(dictionary, "MWTRN", kTransactionColumns)
{
}

// Leaves out the entries marked deleted, so a record that names one of their codes points at
// nothing. Draws from the generator for addresses and phone numbers, so calling it at another
// point changes the rows that follow.
void DemoPracticeWriter::WriteCodeTables()
{
    const std::string modified = DemoDateTime(0, 8 * 60);
    RowInserter procedures(FDictionary, "MWPRO", kProcedureColumns);
    for (const DemoProcedure& p : DemoProcedures()) {
        if (p.deleted) continue;
        // Products are the only entries marked taxable.
        const bool product = std::string(p.type) == "B";
        procedures.Insert({p.code, p.code, "", kFalse, p.description, p.type, kTrue, kFalse, product ? kTrue : kFalse,
                           kFalse, Money(p.amountInCents), 1, modified});
    }
    RowInserter carriers(FDictionary, "MWINS", kCarrierColumns);
    for (const DemoCarrier& c : DemoCarriers()) {
        if (c.deleted) continue;
        // Drawn after the deleted check, so skipped carriers use up no random numbers.
        const DemoPlace& place = FRandom.Pick(DemoPlaces());
        carriers.Insert({c.code, c.name, "PO Box " + std::to_string(FRandom.Between(100, 9999)), place.city,
                         place.state, Phone(FRandom), c.type, "1", "2", kFalse, kFalse, kFalse, kFalse, kFalse,
                         c.billingMethod, c.billingMethod, "Paper", 0, modified});
    }
    RowInserter providers(FDictionary, "MWPHY", kProviderColumns);
    for (const DemoProvider& p : DemoProviders()) {
        if (!p.deleted)
            providers.Insert(
                {p.code, p.lastName, p.firstName, "", p.credentials, kFalse, Phone(FRandom), p.nationalId, modified});
    }
}

// Returns a chart number in either case; for a deleted patient it is the only trace.
std::string DemoPracticeWriter::AddPatient(Kept kept)
{
    const std::string lastName = FRandom.Pick(DemoLastNames());
    const DemoFirstName& firstName = FRandom.Pick(DemoFirstNames());
    // Taken before the deleted check, so the number is used up and no later patient can be given
    // the chart of a deleted one.
    std::string chart = FChartNumbers.Next(lastName, firstName.name);
    if (kept == Kept::Deleted) return chart;
    const DemoPlace& place = FRandom.Pick(DemoPlaces());
    const std::string street = std::to_string(FRandom.Between(10, 9899)) + " " + FRandom.Pick(DemoStreets());
    const std::string middle(1, static_cast<char>('A' + FRandom.Below(26)));
    // Days are counted from the first day of business, so a negative day lies before it: births
    // fall between 365 and 29,200 days earlier, about 1 to 80 years.
    const int born = -FRandom.Between(365, 80 * 365);
    FPatients.Insert({chart, lastName, firstName.name, middle, street, place.city, place.state, place.zip,
                      Phone(FRandom), DemoDate(born), firstName.sex, 0, FRandom.Pick(DemoProviders()).code,
                      DemoDateTime(0, FRandom.Between(8 * 60, 17 * 60))});
    return chart;
}

// Does not check that the chart belongs to a written patient, which lets a case outlive its
// patient. The returned case carries what AddClaim and AddTransaction need, whether or not a row
// was written.
DemoCase DemoPracticeWriter::AddCase(const std::string& chart, const CarrierSlots& carriers, Kept kept)
{
    // The number is taken even for a deleted case, which leaves a gap in the table that
    // transactions can point at.
    DemoCase kase{FNextCase++, chart, carriers};
    if (kept == Kept::Deleted) return kase;
    // Only the first carrier counts: a case with a code in the second or third column alone is
    // still a cash case and has no policy number.
    const bool cash = !kase.Insured();
    // The sum always has nine digits, from 100000000 to 999999999, so the policy numbers are of
    // equal length.
    const std::string policy = cash ? "" : "P" + std::to_string(100000000 + FRandom.Below(900000000));
    FCases.Insert({kase.number, chart, FRandom.Pick(DemoCaseDescriptions()), chart, kTrue, kFalse,
                   cash ? kTrue : kFalse, Slot(carriers[0]), Slot(carriers[1]), Slot(carriers[2]), policy,
                   FRandom.Pick(DemoProviders()).code, "", DemoDateTime(0, FRandom.Between(8 * 60, 17 * 60))});
    return kase;
}

// Copies the chart and carriers of the case into the claim, so the two agree, including carriers
// that are missing. A deleted claim still uses up its number.
std::int32_t DemoPracticeWriter::AddClaim(const DemoCase& kase, int day, Kept kept)
{
    const std::int32_t number = FNextClaim++;
    if (kept == Kept::Deleted) return number;
    // Batches follow the claim number: claims 1 to 49 are in batch 1, 50 to 99 in batch 2. Numbers
    // of deleted claims count as well, so a batch can hold fewer rows.
    FClaims.Insert({number, kase.chart, kase.number, "3", "0", "0", DemoDateTime(day, 0), Slot(kase.carriers[0]),
                    Slot(kase.carriers[1]), Slot(kase.carriers[2]), "Electronic", 1 + number / 50});
    return number;
}

// Has no deleted variant: each call inserts a row, so the entry numbers have no gaps and
// TransactionsWritten can be read off the counter. An insert that is skipped here would make that
// count wrong, and AddVisits relies on it to stop.
void DemoPracticeWriter::AddTransaction(const DemoCase& kase, int day, const DemoLine& line)
{
    const std::int32_t entry = FNextEntry++;
    // The time of creation is derived from the entry number instead of being drawn. The remainder
    // stays below 540, so minutes run from 480 to 1019, or 08:00 to 16:59; entry 541 gives 08:01.
    FTransactions.Insert({entry, kase.chart, kase.number, DemoDate(day), DocumentNumber(day), line.procedureCode,
                          line.type, 1, Money(line.amountInCents), line.provider, kPlaceOfService,
                          FRandom.Pick(DemoDiagnosisCodes()), line.claim,
                          DemoDateTime(day, 8 * 60 + entry % (9 * 60))});
}
