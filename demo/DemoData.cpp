/*
 * Holds the fixed word lists and records from which demo content can be put together, and hands
 * each out as a read-only span. Nothing is computed or chosen here, so the order of the entries is
 * the order a caller sees, and inserting one shifts the index of those behind it. In the tables of
 * procedures, carriers and providers the entries whose last field is true stand after the others.
 */
#include "demo/DemoData.h"

namespace {

// Each name has at least three letters, all of them plain ASCII, which DemoChartNumbers needs to
// make a full stem of three capitals. Names may share a stem: Williams and Wilson both give WIL,
// Martinez and Martin both give MAR, and such names draw on the same spill-over rows there.
const char* const kLastNames[] = {
    "Smith",    "Johnson",   "Williams", "Brown",    "Jones",    "Garcia",   "Miller", "Davis",   "Rodriguez",
    "Martinez", "Hernandez", "Lopez",    "Gonzalez", "Wilson",   "Anderson", "Thomas", "Taylor",  "Moore",
    "Jackson",  "Martin",    "Lee",      "Perez",    "Thompson", "White",    "Harris", "Sanchez", "Clark",
    "Ramirez",  "Lewis",     "Robinson", "Walker",   "Young",    "Allen",    "King",   "Wright",  "Scott",
    "Torres",   "Nguyen",    "Hill",     "Flores",   "Green",    "Adams",    "Nelson", "Baker",   "Hall",
    "Rivera",   "Campbell",  "Mitchell", "Carter",   "Roberts",
};

// Male and female names alternate, so an even index is male and an odd one female, and adding
// names in pairs keeps the halves equal. Each has the two letters a chart prefix takes; John,
// Joseph and Joshua all give JO and so share one prefix under the same last name.
const DemoFirstName kFirstNames[] = {
    {"James", "Male"},   {"Mary", "Female"},      {"Robert", "Male"},  {"Patricia", "Female"},
    {"John", "Male"},    {"Jennifer", "Female"},  {"Michael", "Male"}, {"Linda", "Female"},
    {"David", "Male"},   {"Elizabeth", "Female"}, {"William", "Male"}, {"Barbara", "Female"},
    {"Richard", "Male"}, {"Susan", "Female"},     {"Joseph", "Male"},  {"Jessica", "Female"},
    {"Thomas", "Male"},  {"Sarah", "Female"},     {"Charles", "Male"}, {"Karen", "Female"},
    {"Daniel", "Male"},  {"Lisa", "Female"},      {"Matthew", "Male"}, {"Nancy", "Female"},
    {"Anthony", "Male"}, {"Betty", "Female"},     {"Mark", "Male"},    {"Sandra", "Female"},
    {"Donald", "Male"},  {"Ashley", "Female"},    {"Steven", "Male"},  {"Emily", "Female"},
    {"Andrew", "Male"},  {"Donna", "Female"},     {"Joshua", "Male"},  {"Michelle", "Female"},
    {"Kevin", "Male"},   {"Carol", "Female"},     {"Brian", "Male"},   {"Amanda", "Female"},
};

// Street names alone: a house number has to come from elsewhere.
const char* const kStreets[] = {
    "Maple Avenue", "Oak Street",   "Cedar Lane",       "Pine Road",      "Elm Street",
    "Birch Court",  "Willow Drive", "Lakeview Terrace", "Hillcrest Road", "Main Street",
    "Park Avenue",  "River Road",   "Sunset Boulevard", "Meadow Lane",    "Church Street",
};

// City, state and ZIP code are kept in one record so that an address never mixes the state of one
// place with the ZIP code of another. The ZIP code is text, not a number.
const DemoPlace kPlaces[] = {
    {"Fairview", "OR", "97024"}, {"Riverton", "WA", "98168"}, {"Greenville", "OR", "97116"}, {"Clayton", "WA", "99110"},
    {"Salem", "OR", "97301"},    {"Milford", "WA", "98296"},  {"Ashland", "OR", "97520"},    {"Kent", "WA", "98032"},
};

// This list and the diagnosis codes both have twelve entries but do not pair up by position:
// Hypertension is sixth here, while its code, I10, comes first there.
const char* const kCaseDescriptions[] = {
    "Office visits",     "Annual physical", "Low back pain",      "Knee injury",      "Diabetes care", "Hypertension",
    "Well child checks", "Sports physical", "Seasonal allergies", "Asthma follow-up", "Work injury",   "Prenatal care",
};

// ICD-10-CM codes, written with their point. The longest, S83.90XA, takes eight characters, which
// a column receiving them must have room for.
const char* const kDiagnosisCodes[] = {
    "I10", "E11.9", "J06.9", "M54.50", "Z00.00", "S83.90XA", "J30.9", "R05.9", "N39.0", "Z23", "J45.909", "Z00.129",
};

// The rows are filled by position, and as the first three fields are all texts, two of them
// swapped would still compile. The amount is a whole number; the charges under A and B have one
// above zero, while the payment and adjustment rows under D, J and M have 0, as they have no price
// of their own. The last row takes its code from a named constant, so that other code can refer to
// the same entry without repeating the text.
const DemoProcedure kProcedures[] = {
    {"99202", "Office visit, new patient, straightforward", "A", 9500, false},
    {"99203", "Office visit, new patient, low complexity", "A", 14000, false},
    {"99204", "Office visit, new patient, moderate complexity", "A", 21000, false},
    {"99212", "Office visit, established, straightforward", "A", 6500, false},
    {"99213", "Office visit, established, low complexity", "A", 10500, false},
    {"99214", "Office visit, established, moderate complexity", "A", 15000, false},
    {"99215", "Office visit, established, high complexity", "A", 20500, false},
    {"99395", "Preventive visit, 18 to 39 years", "A", 18000, false},
    {"99396", "Preventive visit, 40 to 64 years", "A", 19500, false},
    {"36415", "Venipuncture", "A", 1200, false},
    {"81002", "Urinalysis, non-automated", "A", 800, false},
    {"85025", "Complete blood count with differential", "A", 2200, false},
    {"80053", "Comprehensive metabolic panel", "A", 2800, false},
    {"90471", "Immunization administration", "A", 2500, false},
    {"90686", "Influenza vaccine, quadrivalent", "A", 3500, false},
    {"93000", "Electrocardiogram with interpretation", "A", 5500, false},
    {"71046", "Chest x-ray, two views", "A", 7500, false},
    {"73560", "Knee x-ray, one or two views", "A", 6500, false},
    {"20610", "Joint injection, major joint", "A", 12000, false},
    {"69210", "Removal of impacted cerumen", "A", 6000, false},
    {"94640", "Nebulizer treatment", "A", 3000, false},
    {"96372", "Therapeutic injection", "A", 2800, false},
    {"SPLINT", "Wrist splint", "B", 3500, false},
    {"CRUTCH", "Crutches, pair", "B", 4500, false},
    {"BRACE", "Knee brace", "B", 6000, false},
    {"INSPAY", "Insurance payment", "D", 0, false},
    {"CASH", "Patient payment, cash", "J", 0, false},
    {"CHECK", "Patient payment, check", "J", 0, false},
    {"CCARD", "Patient payment, credit card", "J", 0, false},
    {"WO", "Write-off adjustment", "M", 0, false},
    {"99201", "Office visit, new patient, minimal (retired)", "A", 7000, true},
    {"90658", "Influenza vaccine, trivalent (retired)", "A", 3000, true},
    {"HEATPK", "Heat pack", "B", 1200, true},
    {kCodeUnderTwoTypes, "Miscellaneous charge", "A", 2000, true},
};

// The last three rows, whose final field is true, take their codes from named constants, so a
// change of such a code is made at the constant and not here. All three are Paper; among the other
// rows both Electronic and Paper occur.
const DemoCarrier kCarriers[] = {
    {"MCR01", "Medicare Part B", "Medicare", "Electronic", false},
    {"MCD01", "State Medicaid", "Medicaid", "Electronic", false},
    {"NGH01", "Northgate Health Plan", "HMO", "Electronic", false},
    {"SMM01", "Summit Mutual Insurance", "Commercial", "Electronic", false},
    {"CBG01", "Cascade Benefit Group", "PPO", "Electronic", false},
    {"PLH01", "Pioneer Life & Health", "Commercial", "Paper", false},
    {"HBL01", "Harborline Insurance", "Commercial", "Electronic", false},
    {"TCW01", "TriCounty Workers Comp", "Workers Comp", "Paper", false},
    {kCarrierInFirstAndThird, "Oakridge Health (merged)", "HMO", "Paper", true},
    {kCarrierInSecond, "Prime Meridian Health", "Commercial", "Paper", true},
    {kCarrierInThird, "Westfield Casualty", "Workers Comp", "Paper", true},
};

// The last name comes before the first name, and both are texts, so a swap would go unnoticed by
// the compiler. The ten-digit texts count up from 1000000001 without a gap; a new row takes the
// next one to stay distinct.
const DemoProvider kProviders[] = {
    {"RJP", "Patel", "Rajesh", "MD", "1000000001", false},  {"MKS", "Sullivan", "Margaret", "MD", "1000000002", false},
    {"DLC", "Chen", "David", "DO", "1000000003", false},    {"AEW", "Whitfield", "Anne", "NP", "1000000004", false},
    {"JTO", "Okafor", "James", "PA", "1000000005", false},  {"TLW", "Lindqvist", "Tomas", "MD", "1000000006", true},
    {"BRK", "Kowalski", "Beata", "NP", "1000000007", true},
};

}  // namespace

// Each span takes its length from the array, so a new row needs no count changed anywhere. The
// caller gets a view and no copy: it owns nothing, and the view stays good for the whole run
// because the arrays are static.
std::span<const char* const> DemoLastNames() { return kLastNames; }
std::span<const DemoFirstName> DemoFirstNames() { return kFirstNames; }
std::span<const char* const> DemoStreets() { return kStreets; }
std::span<const DemoPlace> DemoPlaces() { return kPlaces; }
std::span<const char* const> DemoCaseDescriptions() { return kCaseDescriptions; }
std::span<const char* const> DemoDiagnosisCodes() { return kDiagnosisCodes; }
std::span<const DemoProcedure> DemoProcedures() { return kProcedures; }
std::span<const DemoCarrier> DemoCarriers() { return kCarriers; }
std::span<const DemoProvider> DemoProviders() { return kProviders; }
