// The fixed data the demo practices are made of: names, places, procedure
// codes, insurance carriers and providers. Entries marked `deleted` were
// removed from their table long ago but old records still name them: they
// are what the demo's orphans point at.
#pragma once

#include <span>

struct DemoFirstName {
    const char* name;
    const char* sex;
};

struct DemoPlace {
    const char* city;
    const char* state;
    const char* zip;
};

struct DemoProcedure {
    const char* code;
    const char* description;
    const char*
        type;  // transaction type: A procedure charge, B product, D insurance payment, J patient payment, M adjustment
    int amountInCents;  // the fee
    bool deleted;
};

struct DemoCarrier {
    const char* code;
    const char* name;
    const char* type;
    const char* billingMethod;
    bool deleted;
};

struct DemoProvider {
    const char* code;
    const char* lastName;
    const char* firstName;
    const char* credentials;
    const char* nationalId;
    bool deleted;
};

std::span<const char* const> DemoLastNames();
std::span<const DemoFirstName> DemoFirstNames();
std::span<const char* const> DemoStreets();
std::span<const DemoPlace> DemoPlaces();
std::span<const char* const> DemoCaseDescriptions();
std::span<const char* const> DemoDiagnosisCodes();
std::span<const DemoProcedure> DemoProcedures();
std::span<const DemoCarrier> DemoCarriers();
std::span<const DemoProvider> DemoProviders();

// Deleted entries the fixed edge cases of every demo practice name.
inline constexpr const char* kCodeUnderTwoTypes = "MISC";        // a deleted code, charged as procedure and as product
inline constexpr const char* kCarrierInFirstAndThird = "OAK01";  // a deleted carrier, first and third of one case
inline constexpr const char* kCarrierInSecond = "PRM01";         // a deleted carrier, second of one case
inline constexpr const char* kCarrierInThird = "WCF01";          // a deleted carrier, third of one case
