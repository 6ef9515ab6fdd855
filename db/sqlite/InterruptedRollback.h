// A rollback the engine could not finish in the file. When a write into the
// file fails in the middle of a transaction (a full disk while the engine
// moves changed pages out of its cache), the engine ends the transaction
// but leaves the file as the failed write left it, with the journal beside
// it ("hot"); only the next reader, on any link, puts the file back from the
// journal and removes it. Until then the file is larger than before, and a
// program that may only read it cannot open it at all. So the link that met
// the failure reads at once, and the file is whole again before the program
// goes on, or ends.
#pragma once

#include <sqlite3.h>

// Once no transaction is open on the link: begins and ends a read of every
// file attached to it, which rolls back any journal the engine left hot.
// Does nothing while a transaction is open (its rollback is still to come)
// and never fails: a journal it cannot roll back (a disk still failing)
// stays for the next reader, as it would without this.
void FinishInterruptedRollback(sqlite3* db) noexcept;
