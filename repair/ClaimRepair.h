// Claims: a placeholder claim for every positive claim number that
// transactions use but the claim table lacks, inserted in ascending claim
// number with the carriers of the transaction's case, with the claim-number
// column switched to a plain integer around the inserts.
#pragma once

#include "db/TDbQuery.h"
#include "repair/RepairRun.h"

class TDbConnection;

class ClaimRepair {
public:
    explicit ClaimRepair(TDbConnection& datapath);

    int Run(RepairFrontEnd& frontEnd);  // returns the claims count

private:
    TDbQuery qryAlterClaimNumber1;
    TDbQuery qryAlterClaimNumber2;
    TDbQuery qryOrphanClaim;
    TDbQuery qryCase;
    TDbQuery qryAddClaim;
};
