// The end of an Autoinc column's numbers. Its values are whole numbers within
// 32 bits, so once the column holds the largest of them no row can be
// numbered after it: both engines refuse such an insert with the message
// below, and a column that holds the largest number still switches back to
// Autoinc (its next number is then refused, not the switch).
#pragma once

#include <cstdint>
#include <string>

inline constexpr std::int32_t kLargestAutoincNumber = 2147483647;

// e.g. MWCAS."Case Number" has reached its largest number, 2147483647, so no
// row can be numbered automatically
inline std::string AutoincUsedUpMessage(const std::string& table, const std::string& column)
{
    return table + ".\"" + column + "\" has reached its largest number, " + std::to_string(kLargestAutoincNumber) +
           ", so no row can be numbered automatically";
}
