// A practice loaded into a database on the server in one transaction: its
// tables made from statements in the dialect (translated as every statement
// is, PgDialect.h, so that they are the tables the server engine expects),
// their rows copied in bulk (COPY ... FROM STDIN, the lines of CopyText.h
// sent in batches) and read back the same way (COPY ... TO STDOUT), one row
// at a time, to check them. Nothing of it is kept unless commit() succeeds:
// the server rolls the transaction back when the link breaks, the program
// ends or the load goes, and the tables go with it. The practice's repair
// lock on the server (ServerRepairLock.h) is held from begin() to the end of
// the load.
#pragma once

#include "db/DbEngine.h"
#include "db/DbError.h"
#include "db/postgres/LostCommit.h"
#include "db/postgres/NameCatalogue.h"
#include "db/postgres/PgLink.h"
#include "db/postgres/ServerColumns.h"
#include "db/postgres/ServerDictionary.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A commit whose answer was lost, where the server could not be reached
// again to tell what became of it: the load may have been kept.
class LoadMaybeKept : public DbError {
public:
    using DbError::DbError;
};

class ServerLoad {
public:
    // Connects as `login` to the database `server` names (ServerConnection.h).
    ServerLoad(const ServerDictionary& server, const DbLogin& login);
    ~ServerLoad();
    ServerLoad(const ServerLoad&) = delete;
    ServerLoad& operator=(const ServerLoad&) = delete;

    // "database main_street on db.clinic.example port 5432"
    const std::string& place() const { return FPlace; }

    // What the database holds: the number of its relations (tables, views,
    // sequences, indexes, types of rows...) and the names of the first
    // `shown` of them in order, "schema.name" outside the schema public.
    struct Contents {
        std::int64_t relations = 0;
        std::vector<std::string> shown;
    };
    Contents contents(std::size_t shown);

    // Begins the transaction and takes the repair lock; fails with
    // RepairLockedMessage when another session holds it.
    void begin();
    // Runs one statement of the dialect (Create Table, Create Index) as the
    // server engine translates it.
    void run(const std::string& statement);
    // The columns of `table` (its name as the server stores it) in order.
    std::vector<ServerColumn> columns(const std::string& table);

    // Rows copied into a table: each row's line (without its line end) is
    // sent in batches; finish() ends the copy. A copy that goes unfinished
    // (an error on its way) ends the transaction's work: nothing of it is
    // kept.
    class Copy {
    public:
        // `columns` are the quoted names of the table's columns, in the
        // order each line gives their values.
        Copy(ServerLoad& load, const std::string& table, const std::string& columns);
        ~Copy();
        Copy(const Copy&) = delete;
        Copy& operator=(const Copy&) = delete;

        void put(std::string_view line);
        // Sends the rest and ends the copy: the rows the server took.
        std::int64_t finish();

    private:
        void send();

        ServerLoad& FLoad;
        std::string FTable;
        std::string FBatch;
        bool FOpen = true;
    };

    // Reads `table` back, handing each row's line (without its line end) to
    // `row`. `columns` as for Copy.
    void readBack(const std::string& table, const std::string& columns,
                  const std::function<void(std::string_view line)>& row);

    // Moves the sequence of each identity column of `table` past the largest
    // number the column holds, as the server's numbering must go on.
    void advanceIdentities(const std::string& table, const std::vector<ServerColumn>& columns);

    void rollback();
    // Commits. A commit whose answer is lost is settled by asking the
    // server (LostCommit.h): returns when it kept the load, throws DbError
    // when it rolled the load back, LoadMaybeKept when it cannot tell.
    void commit();

    // Drops `tables` (as the server stores their names) in a transaction of
    // their own: undoes a load committed already.
    void dropTables(const std::vector<std::string>& tables);

private:
    [[noreturn]] void throwCopyError(const std::string& table);

    PgLink FLink;
    std::string FPlace;
    NameCatalogue FNames;  // empty: the statements name every table and column as the server stores them
    NotedCommit FNoted;
    bool FOpen = false;
};
