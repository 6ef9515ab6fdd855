#include "repair/ClaimRepair.h"

#include "db/TDbConnection.h"
#include "repair/PassShape.h"

namespace {

// The statements, line by line, exactly as they are sent.

const std::vector<std::string> kAlterClaimNumber1 = {
    "Alter Table MWCLA",
    "Alter Column [Claim Number] [Claim Number] integer",
};

const std::vector<std::string> kAlterClaimNumber2 = {
    "Alter Table MWCLA",
    "Alter Column [Claim Number] [Claim Number] Autoinc",
};

const std::vector<std::string> kOrphanClaim = {
    "Select Distinct",
    " \"Chart Number\",",
    " \"Case Number\",",
    " \"Claim Number\"",
    "From MWTRN",
    "Where",
    " \"Claim Number\" > 0",
    " and",
    " \"Claim Number\" not in",
    "(Select \"Claim Number\" From MWCLA)",
    "Order By",
    " \"Claim Number\"",
};

const std::vector<std::string> kCase = {
    "Select * from mwcas",
    "where",
    " [case number] = :cas",
};

const std::vector<std::string> kAddClaim = {
    "Insert Into MWCLA",
    " (\"Chart Number\", \"Claim Number\", \"Case Number\", \"Claim Status 1\", \"Claim Status 2\", "
    "\"Claim Status 3\", \"Date Created\", \"Insurance Carrier 1\", \"Insurance Carrier 2\", "
    "\"Insurance Carrier 3\")",
    "Values",
    " (:chart, :clm, :cas, '0', '0', '0', :cdat, :ins1, :ins2, :ins3)",
};

}  // namespace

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
