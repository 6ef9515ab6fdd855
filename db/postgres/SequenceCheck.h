// The structure check on a database server (db/StructureCheck.h). The
// server's own recovery keeps its files whole; what can still be wrong after
// a crash or a restore is an identity (Autoinc) column's sequence standing
// behind the largest number in its column: the next row numbered
// automatically would get a number a row already has.
#pragma once

#include "db/StructureCheck.h"
#include "db/postgres/PgLink.h"

#include <vector>

// Each identity column of the practice's tables whose sequence stands behind
// it, as damage of the part Sequence. Only reads: no sequence moves.
std::vector<DbDamage> CheckIdentitySequences(PgLink& link, bool fenced);
