#include "repair/RunStructureCheck.h"

#include "db/AsciiText.h"
#include "db/TDbConnection.h"
#include "repair/DamagedPractice.h"
#include "repair/PlaceholderTables.h"

namespace {

// The table the searches read besides the six the passes insert into.
const char* const kTransactionTable = "MWTRN";

// Names of tables in any letter case, as the engines do.
bool RunReadsOrWrites(const std::string& table)
{
    if (EqualsIgnoringCase(table, kTransactionTable)) return true;
    for (const PlaceholderTable& placeholders : kPlaceholderTables)
        if (EqualsIgnoringCase(table, placeholders.table)) return true;
    return false;
}

}  // namespace

bool StopsTheRun(const DbDamage& damage)
{
    switch (damage.part) {
    case DbDamagedPart::Table:
    case DbDamagedPart::Index: return RunReadsOrWrites(damage.table);
    case DbDamagedPart::Sequence: return false;  // a server's data is whole; the cases or claims step mends it
    default: return true;                        // the file's own structure: every write may meet it
    }
}

RunStructureCheck::RunStructureCheck(TDbConnection& datapath, std::optional<DbCheckDepth> depth)
    : FDatapath(datapath), FDepth(depth)
{
}

void RunStructureCheck::Start()
{
    if (!FCheck && FDepth) FCheck = FDatapath.StartStructureCheck(*FDepth);
}

bool RunStructureCheck::Answered() { return !FCheck || FCheck->Answered(); }

void RunStructureCheck::RefuseIfDamaged(const std::vector<RepairStep>& committed)
{
    if (!FCheck) return;
    for (const DbDamage& damage : FCheck->Answer())
        if (StopsTheRun(damage))
            throw DamagedPracticeError(DamagedPracticeMessage(FDatapath.ConnectPath(), damage, committed), damage);
}

std::vector<DbDamage> RunStructureCheck::DamageElsewhere()
{
    std::vector<DbDamage> elsewhere;
    if (!FCheck) return elsewhere;
    for (const DbDamage& damage : FCheck->Answer())
        if (!StopsTheRun(damage)) elsewhere.push_back(damage);
    return elsewhere;
}

double RunStructureCheck::Seconds() { return FCheck ? FCheck->Seconds() : 0; }
