// The chart numbers of a demo practice's patients, eight characters as the
// column holds them: the first three letters of the last name and the first
// two of the first name (SMIJA), then a number of three characters for
// that prefix. The three characters run 000 to 999 and then A00 to ZZZ
// (digits and capital letters), so one prefix has 34,696 charts.
//
// When a prefix has no chart left, the patient takes one of a spill-over
// row shared by every prefix of the same three letters of the last name:
// those letters and two digits (SMI00 to SMI99), which no name gives. So
// however the names fall, one last name's three letters hold
// kDemoChartsPerStem charts, which bounds the size of a demo practice.
#pragma once

#include <cstdint>
#include <map>
#include <string>

inline constexpr std::int64_t kDemoChartsPerPrefix = 1000 + 26 * 36 * 36;
inline constexpr std::int64_t kDemoSpillPrefixes = 100;
inline constexpr std::int64_t kDemoChartsPerStem = kDemoChartsPerPrefix * (1 + kDemoSpillPrefixes);

class DemoChartNumbers {
public:
    // A chart number no earlier call returned. Throws std::length_error
    // when the three letters of the last name have no chart left.
    std::string Next(const std::string& lastName, const std::string& firstName);

private:
    std::map<std::string, std::int64_t> FUsedByPrefix;  // name prefixes, and stems for their spill-over
};
