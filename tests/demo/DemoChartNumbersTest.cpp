// The demo's chart numbers: never one twice, always eight characters, for as
// many patients of one last name as the largest demo practice can have.
#include "demo/DemoChartNumbers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(DemoChartNumbersTest, OneLastNameTakesItsWholeRangeWithoutARepeat)
{
    struct Case {
        std::int64_t call;  // counted from 0
        const char* chart;
    };
    const Case expected[] = {
        {0, "SMIJA000"},
        {999, "SMIJA999"},
        {1000, "SMIJAA00"},
        {1036, "SMIJAA10"},
        {kDemoChartsPerPrefix - 1, "SMIJAZZZ"},
        {kDemoChartsPerPrefix, "SMI00000"},
        {2 * kDemoChartsPerPrefix, "SMI01000"},
        {kDemoChartsPerStem - 1, "SMI99ZZZ"},
    };
    // The name's own prefix, then its spill-over: each a rising sequence,
    // and no name's prefix has a digit where the spill-over has one.
    DemoChartNumbers charts;
    std::string previous;
    const Case* next = expected;
    for (std::int64_t call = 0; call < kDemoChartsPerStem; ++call) {
        const std::string chart = charts.Next("Smith", "James");
        ASSERT_EQ(chart.size(), 8u) << chart;
        if (call != kDemoChartsPerPrefix) {
            ASSERT_LT(previous, chart);
        }
        previous = chart;
        if (next != std::end(expected) && next->call == call) {
            EXPECT_EQ(chart, next->chart) << "call " << call;
            ++next;
        }
    }
    EXPECT_EQ(next, std::end(expected));
    EXPECT_THROW(charts.Next("Smith", "James"), std::length_error);
    EXPECT_EQ(charts.Next("Jones", "Mary"), "JONMA000");
}

TEST(DemoChartNumbersTest, AFullPrefixSpillsOverAndTheOthersOfItsStemKeepTheirOwn)
{
    DemoChartNumbers charts;
    for (std::int64_t call = 0; call < kDemoChartsPerPrefix; ++call) charts.Next("Martin", "Mary");
    const std::vector<std::string> next = {charts.Next("Martinez", "Mark"), charts.Next("Martin", "Michael"),
                                           charts.Next("Martin", "Mary")};
    EXPECT_EQ(next, (std::vector<std::string>{"MAR00000", "MARMI000", "MAR00001"}));
}

}  // namespace
