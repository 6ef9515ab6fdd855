#include "repair/ClaimRepair.h"

#include "repair/ClaimStatements.h"
#include "repair/ParentKeyCheck.h"
#include "repair/PassShape.h"

ClaimRepair::ClaimRepair(TDbConnection& datapath)
    : qryNullClaimNumber("qryNullClaimNumber", datapath, kNullClaimNumber),
      qryAlterClaimNumber1("qryAlterClaimNumber1", datapath, kAlterClaimNumber1),
      qryAlterClaimNumber2("qryAlterClaimNumber2", datapath, kAlterClaimNumber2),
      qryOrphanClaim("qryOrphanClaim", datapath, kOrphanClaim), qryCase("qryCase", datapath, kCase),
      qryAddClaim("qryAddClaim", datapath, kAddClaim)
{
    // A failed insert ends the pass, which is rolled back: the engine need not wait for each insert's answer.
    qryAddClaim.SetPipelined(true);
}

int ClaimRepair::Run(RepairFrontEnd& frontEnd)
{
    RequireParentKey(qryNullClaimNumber, kClaimNumberKey);
    // The search returns its rows in claim-number order, so the rows that
    // name one claim come together and only the last claim placed is kept.
    std::string lastPlaced;
    const RowHandler addPlaceholder = [&](TDbQuery& row) {
        const std::string claim = row.FieldAsText("Claim Number");
        if (claim == lastPlaced)
            return false;  // named again under another chart and case: the first row's claim stands
        lastPlaced = claim;

        qryCase.Close();
        qryCase.SetParam("cas", row.FieldAsInteger("Case Number"));
        qryCase.Open();

        const std::string chart = row.FieldAsText("Chart Number");
        const std::string cas = row.FieldAsText("Case Number");
        qryAddClaim.SetParam("chart", chart);
        qryAddClaim.SetParam("clm", claim);
        qryAddClaim.SetParam("cas", cas);
        qryAddClaim.SetParam("cdat", DbDateTime::today());
        qryAddClaim.SetParam("ins1", qryCase.FieldAsText("Insurance Carrier #1"));
        qryAddClaim.SetParam("ins2", qryCase.FieldAsText("Insurance Carrier #2"));
        qryAddClaim.SetParam("ins3", qryCase.FieldAsText("Insurance Carrier #3"));
        qryAddClaim.ExecSQL();
        ReportPlaceholder(frontEnd, "MWCLA", {claim, chart, cas});
        return true;
    };
    return RunWithNumbersWritable(qryAlterClaimNumber1, qryOrphanClaim, qryAlterClaimNumber2, frontEnd, addPlaceholder);
}
