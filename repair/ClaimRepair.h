// Claims: a placeholder claim for every positive claim number that
// transactions use but the claim table lacks, inserted in ascending claim
// number with the carriers of the transaction's case, with the claim-number
// column switched to a plain integer around the inserts. The check of the
// claim-number key comes first, before the column switch. Each case's
// carriers are read once per pass.
#pragma once

#include "db/TDbQuery.h"
#include "repair/CaseCarriers.h"
#include "repair/NumberChoice.h"
#include "repair/RepairFrontEnd.h"

#include <cstdint>

class TDbConnection;

class ClaimRepair {
public:
    explicit ClaimRepair(TDbConnection& datapath);

    // Returns the claims count: one per placeholder claim. Transactions may
    // name one missing claim under several chart and case pairs; the row
    // NumberChoice chooses gives the placeholder, the others are skipped and
    // not counted.
    int Run(RepairFrontEnd& frontEnd);

private:
    Carriers LookUpCarriers(TDbQuery& search, std::int32_t caseNumber, const CaseCarriers& known, NumberChoice& choice);

    TDbQuery qryNullClaimNumber;
    TDbQuery qryAlterClaimNumber1;
    TDbQuery qryAlterClaimNumber2;
    TDbQuery qryOrphanClaim;
    TDbQuery qryCase;
    TDbQuery qryAddClaim;
};
