#include "repair/ClaimRepair.h"

#include "db/TDbConnection.h"
#include "repair/PassShape.h"
#include "repair/ClaimStatements.h"

ClaimRepair::ClaimRepair(TDbConnection& datapath)
    : FDatapath(datapath),
      qryAlterClaimNumber1("qryAlterClaimNumber1", datapath, kAlterClaimNumber1),
      qryAlterClaimNumber2("qryAlterClaimNumber2", datapath, kAlterClaimNumber2),
      qryOrphanClaim("qryOrphanClaim", datapath, kOrphanClaim),
      qryCase("qryCase", datapath, kCase),
      qryAddClaim("qryAddClaim", datapath, kAddClaim)
{
}

int ClaimRepair::Run(RepairFrontEnd& frontEnd)
{
    qryAlterClaimNumber1.ExecSQL();
    const int count = RunPass(qryOrphanClaim, frontEnd, [&](TDbQuery& row) {
        qryCase.Close();
        qryCase.SetParam("cas", row.FieldAsInteger("Case Number"));
        qryCase.Open();

        const std::string chart = row.FieldAsText("Chart Number");
        const std::string claim = row.FieldAsText("Claim Number");
        const std::string cas = row.FieldAsText("Case Number");
        qryAddClaim.SetParam("chart", chart);
        qryAddClaim.SetParam("clm", claim);
        qryAddClaim.SetParam("cas", cas);
        qryAddClaim.SetParam("cdat", DbDateTime::today());
        qryAddClaim.SetParam("ins1", qryCase.FieldAsText("Insurance Carrier #1"));
        qryAddClaim.SetParam("ins2", qryCase.FieldAsText("Insurance Carrier #2"));
        qryAddClaim.SetParam("ins3", qryCase.FieldAsText("Insurance Carrier #3"));
        qryAddClaim.ExecSQL();
        frontEnd.PlaceholderInserted({"MWCLA", {claim, chart, cas}});
        return true;
    });
    FDatapath.Disconnect();
    qryOrphanClaim.Close();
    qryAlterClaimNumber2.ExecSQL();
    return count;
}
