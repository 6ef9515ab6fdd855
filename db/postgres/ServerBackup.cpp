// A copy of a practice on the server is not Tolvane's to make: the server's
// data is backed up on the server, by its own tools, as one whole with its
// transaction log; a copy written to a workstation would be neither.
#include "db/postgres/PgSession.h"

#include <libpq-fe.h>

std::string PgSession::BackUpInto(const std::string&, const std::vector<std::string>&)
{
    const char* database = PQdb(FLink.get());
    throw DbError("The practice is kept in the database " + std::string(database ? database : "") +
                  " on a database server, which a workstation does not copy: back it up on the server, with the "
                  "server's own tools (pg_dump for this practice's database, pg_basebackup for the whole server)");
}
