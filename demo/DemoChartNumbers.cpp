/*
 * Hands out chart numbers by counting how many each name prefix has used, and moves to a counter
 * per last-name stem once a prefix is full. The counters live in the object, so numbers are unique
 * only among calls on the same one.
 */
#include "demo/DemoChartNumbers.h"

#include <cstdio>
#include <stdexcept>

namespace {

constexpr char kDigitsAndLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kBase = 36;

// The three characters of the `index`th chart of a prefix: 000 to 999, then A00 to ZZZ.
std::string ChartSuffix(std::int64_t index)
{
    char text[8];
    if (index < 1000) {
        std::snprintf(text, sizeof text, "%03d", static_cast<int>(index));
        return text;
    }
    // Index 1000 gives A00, 1036 gives A10 and 34695, the last, gives ZZZ.
    const std::int64_t beyond = index - 1000;
    return {static_cast<char>('A' + beyond / (kBase * kBase)), kDigitsAndLetters[beyond / kBase % kBase],
            kDigitsAndLetters[beyond % kBase]};
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string DemoChartNumbers::Next(const std::string& lastName, const std::string& firstName)
{
    const std::string stem = Upper(lastName.substr(0, 3));
    const std::string prefix = stem + Upper(firstName.substr(0, 2));
    // A prefix not seen before starts at zero, so its first chart ends in 000.
    std::int64_t& used = FUsedByPrefix[prefix];
    if (used < kDemoChartsPerPrefix) return prefix + ChartSuffix(used++);

    std::int64_t& spilled = FUsedByPrefix[stem];
    if (spilled == kDemoChartsPerPrefix * kDemoSpillPrefixes)
        throw std::length_error("The demo has no chart number left for the last name " + lastName);
    char row[4];
    // One counter runs through all the rows: 34696 spilled charts fill row 00, and the next gets
    // row 01 with suffix 000.
    std::snprintf(row, sizeof row, "%02d", static_cast<int>(spilled / kDemoChartsPerPrefix));
    return stem + row + ChartSuffix(spilled++ % kDemoChartsPerPrefix);
}
