/*
 * Keep stores each case as a pointer into the set of distinct carriers; std::set never moves its
 * elements, so pointers stay valid.
 */
#include "repair/CaseCarriers.h"

#include <utility>

const Carriers* CaseCarriers::Find(std::int32_t caseNumber) const
{
    const auto found = FOfCase.find(caseNumber);
    return found == FOfCase.end() ? nullptr : found->second;
}

const Carriers& CaseCarriers::Keep(std::int32_t caseNumber, Carriers carriers)
{
    const Carriers& kept = *FDistinct.insert(std::move(carriers)).first;
    FOfCase[caseNumber] = &kept;
    return kept;
}
