// The structure check of a repair run (db/StructureCheck.h): started with the
// run's first pass, on a link of its own, so that it runs while the passes
// search; the run asks for its answer before anything it did is committed
// for good (RunTransaction). Damage in what the run reads or writes (the
// transactions and the six tables the passes insert into, with their
// indexes, the file's list of tables, its free pages, its header) stops the
// run; damage elsewhere, and a sequence behind its column on a server, is
// reported beside the run's work.
#pragma once

#include "db/StructureCheck.h"
#include "repair/RepairFrontEnd.h"

#include <memory>
#include <optional>
#include <vector>

class TDbConnection;

class RunStructureCheck {
public:
    // No depth: no check at all (what the benchmark compares the run with).
    RunStructureCheck(TDbConnection& datapath, std::optional<DbCheckDepth> depth);

    // Starts the check, once; a check never started answers that all is well.
    void Start();
    bool Started() const { return FCheck != nullptr; }
    // Whether the answer is in (never waits).
    bool Answered();
    // Waits for the answer and throws DamagedPracticeError when the damage
    // lies in what the run reads or writes; `committed` are the steps
    // committed before.
    void RefuseIfDamaged(const std::vector<RepairStep>& committed);
    // After RefuseIfDamaged: the damage the run goes on beside, and how long
    // the check took.
    std::vector<DbDamage> DamageElsewhere();
    double Seconds();

private:
    TDbConnection& FDatapath;
    std::optional<DbCheckDepth> FDepth;
    std::unique_ptr<DbStructureCheck> FCheck;
};

// Whether damage there stops a run: it lies in what the run reads or writes.
bool StopsTheRun(const DbDamage& damage);
