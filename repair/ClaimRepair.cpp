#include "repair/ClaimRepair.h"

#include "db/DbError.h"
#include "repair/CaseCarriers.h"
#include "repair/ClaimStatements.h"
#include "repair/ParentKeyCheck.h"
#include "repair/PassShape.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Cases looked up ahead at a time: one round trip to a database server for
// this many cases rather than one for each, so that a practice of a million
// transactions with every case missing (40,000 cases) needs four. Each
// result kept is one row of the case, about a hundred bytes.
const int CasesReadAhead = 10000;

// The case numbers the rows from the search's current one on will look up,
// in that order: each case not known yet, once, from the rows chosen for
// their claims alone (the others look nothing up). Stops before a number
// that does not read as one: its row fails at its own turn.
std::vector<std::int32_t> CasesAhead(TDbQuery& search, const CaseCarriers& known, NumberChoice& choice)
{
    const int current = search.RecNo();
    std::vector<std::int32_t> cases;
    try {
        for (int row = current; row < search.RecordCount() && static_cast<int>(cases.size()) < CasesReadAhead; ++row) {
            if (!choice.IsChosen(search, row)) continue;
            search.SetRecNo(row);
            const std::int32_t cas = search.FieldAsInteger("Case Number");
            if (!known.Find(cas) && std::find(cases.begin(), cases.end(), cas) == cases.end()) cases.push_back(cas);
        }
    } catch (const DbError&) {
        // Read no further.
    }
    search.SetRecNo(current);
    return cases;
}

}  // namespace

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

// Reads the case's carriers. The look-ups of the rows ahead go to the
// database together; the claims pass inserts no case, so each reads what it
// would at its turn.
Carriers ClaimRepair::LookUpCarriers(TDbQuery& search, std::int32_t caseNumber, const CaseCarriers& known,
                                     NumberChoice& choice)
{
    if (qryCase.ReadAheadLeft() == 0) qryCase.ReadAhead("cas", CasesAhead(search, known, choice));
    qryCase.Close();
    qryCase.SetParam("cas", caseNumber);
    qryCase.Open();
    return {qryCase.FieldAsText("Insurance Carrier #1"), qryCase.FieldAsText("Insurance Carrier #2"),
            qryCase.FieldAsText("Insurance Carrier #3")};
}

int ClaimRepair::Run(RepairFrontEnd& frontEnd)
{
    qryOrphanClaim.OpenAhead();  // with the key check, where the engine can
    RequireParentKey(qryNullClaimNumber, kClaimNumberKey);
    // The search returns its rows in claim-number order, so the rows that
    // name one claim come together.
    NumberChoice choice(kOrphanClaimKey, true);
    CaseCarriers known;
    const RowHandler addPlaceholder = [&](TDbQuery& row) {
        if (!choice.IsChosen(row, row.RecNo())) return false;  // named again under another chart and case
        const std::string claim = row.FieldAsText(kOrphanClaimKey);

        const std::int32_t caseNumber = row.FieldAsInteger("Case Number");
        const Carriers* carriers = known.Find(caseNumber);
        if (!carriers) carriers = &known.Keep(caseNumber, LookUpCarriers(row, caseNumber, known, choice));

        const std::string chart = row.FieldAsText("Chart Number");
        const std::string cas = row.FieldAsText("Case Number");
        RequirePlaceholderKey(qryAddClaim, kClaimNumberKey, claim);
        qryAddClaim.SetParam("chart", chart);
        qryAddClaim.SetParam("clm", claim);
        qryAddClaim.SetParam("cas", cas);
        qryAddClaim.SetParam("cdat", DbDateTime::today());
        qryAddClaim.SetParam("ins1", (*carriers)[0]);
        qryAddClaim.SetParam("ins2", (*carriers)[1]);
        qryAddClaim.SetParam("ins3", (*carriers)[2]);
        qryAddClaim.ExecSQL();
        ReportPlaceholder(frontEnd, kClaimTable.table, {claim, chart, cas});
        return true;
    };
    return RunWithNumbersWritable(RepairStep::Claims, qryAlterClaimNumber1,
                                  {qryOrphanClaim, kOrphanClaimKey, KeyKind::Number}, qryAlterClaimNumber2, frontEnd,
                                  addPlaceholder);
}
