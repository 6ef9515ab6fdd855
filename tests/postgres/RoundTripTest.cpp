// A run's round trips to the server, which a slow link multiplies by the
// time it takes there and back: they do not grow with the number of
// placeholders. A practice with orphans of every kind (cases, charts, both
// ways, procedure codes, some of them under two types so that one of each
// pair is refused, claims looking up their cases, carriers, providers) is
// repaired with ten times as many of each: the run makes as many round trips.
#include "db/postgres/PgLink.h"
#include "tests/postgres/ServerFixture.h"
#include "tests/repair/RepairFixture.h"

namespace {

// `orphans` of every kind; every fifth procedure code also under a second type.
void AddOrphansOfEveryKind(PracticeDatabase& practice, int orphans)
{
    for (int at = 0; at < orphans; ++at) {
        const std::string n = std::to_string(at);
        practice.AddCase(200000 + at, "CASECH" + n, "INS" + n);  // a chart and a carrier missing
        practice.AddTransaction("CHART" + n, 100000 + at, "PROC" + n, "A", "DOC" + n, 500000 + at);
        if (at % 5 == 0) practice.AddTransaction("CHART" + n, 100000 + at, "PROC" + n, "B", "DOC" + n, 500000 + at);
    }
}

struct Repaired {
    long long roundTrips = 0;
    std::map<RepairStep, std::string> lines;
};

Repaired RepairWithOrphans(int orphans)
{
    PracticeDatabase practice(PracticeEngine::Server);
    AddOrphansOfEveryKind(practice, orphans);
    practice.Connection().Disconnect();
    const long long before = ServerRoundTrips();
    const RecordingFrontEnd frontEnd = RunRepair(practice.DictionaryPath(), kEveryStep);
    return {ServerRoundTrips() - before, frontEnd.lines};
}

TEST(RoundTripTest, ARunMakesAsManyRoundTripsForTenTimesThePlaceholders)
{
    const Repaired few = RepairWithOrphans(50);
    const Repaired many = RepairWithOrphans(500);
    // Each orphan was repaired: one case, one claim, one carrier, one provider
    // and one procedure code apiece (the second type's insert refused).
    EXPECT_EQ(few.lines.at(RepairStep::Cases).rfind("50 ", 0), 0u) << few.lines.at(RepairStep::Cases);
    EXPECT_EQ(many.lines.at(RepairStep::Cases).rfind("500 ", 0), 0u) << many.lines.at(RepairStep::Cases);
    for (RepairStep step :
         {RepairStep::ProcedureCodes, RepairStep::Claims, RepairStep::Insurance, RepairStep::Providers}) {
        EXPECT_EQ(few.lines.at(step).rfind("50 ", 0), 0u) << few.lines.at(step);
        EXPECT_EQ(many.lines.at(step).rfind("500 ", 0), 0u) << many.lines.at(step);
    }
    EXPECT_EQ(many.roundTrips, few.roundTrips);
    EXPECT_GT(few.roundTrips, 0);
}

}  // namespace
