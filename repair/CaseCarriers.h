// The insurance carriers of each case the claims pass has looked up, kept
// for the rest of the pass: a case is read from the case table once, however
// many claims name it. The pass writes no case, so reading it again would
// give the same carriers. Each distinct set of carriers is kept once and a
// case refers to its set, so that the hundreds of thousands of cases of a
// practice whose every case was lost (all of them without carriers) take
// little memory.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

// Insurance Carrier #1, #2 and #3 of a case.
using Carriers = std::array<std::string, 3>;

class CaseCarriers {
public:
    // The carriers kept for the case, or null when it has not been looked up.
    const Carriers* Find(std::int32_t caseNumber) const;
    const Carriers& Keep(std::int32_t caseNumber, Carriers carriers);

private:
    std::set<Carriers> FDistinct;
    std::unordered_map<std::int32_t, const Carriers*> FOfCase;
};
