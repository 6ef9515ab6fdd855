// The copy of the practice a repair run makes before its first step when its
// front end names a folder for it (RepairFrontEnd::CopyFolder): made while
// the run holds the repair lock, so that no other Tolvane run writes
// meanwhile, and verified (TDbConnection::BackUpInto) against the tables the
// passes write into, before any pass begins.
#pragma once

class RepairFrontEnd;
class TDbConnection;

// Makes the copy, if the front end names a folder, and tells the front end
// its path. A copy that cannot be made ends the run before its first step:
// the DbError says why, and that nothing was changed.
void CopyPracticeBeforeRepair(TDbConnection& datapath, RepairFrontEnd& frontEnd);
