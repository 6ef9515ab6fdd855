// The structure check of a practice's database: whether the engine finds
// the file whole (every table, every index, the free pages, the header) or,
// on a database server, whether every identity sequence stands past the
// largest number in its column. A check only reads; it never changes
// anything. It runs on a link of its own, so that it can run while the
// connection that started it goes on working (DbSession::StartStructureCheck).
#pragma once

#include <string>
#include <utility>
#include <vector>

// Which part of the database is damaged.
enum class DbDamagedPart {
    Table,      // a table's own pages (`table`)
    Index,      // an index (`index`, of `table`)
    Header,     // the file's header: the engine does not take the file as a database
    Schema,     // the file's list of its tables and indexes
    FreePages,  // the list of free pages, or pages that belong nowhere
    File,       // the file as a whole (shorter than its header says), or a part the engine does not name
    Sequence,   // an identity sequence behind its column (`table`, `column`), on a server
};

// One damaged part, with the engine's own findings about it.
struct DbDamage {
    DbDamagedPart part = DbDamagedPart::Table;
    std::string table;   // the damaged table, or the table of the damaged index or sequence; empty outside tables
    std::string index;   // the damaged index; empty unless `part` is Index
    std::string column;  // the column of a damaged sequence; empty otherwise
    std::vector<std::string> findings;  // in the engine's words, first finding first (at most a few)

    bool operator==(const DbDamage&) const = default;
};

// How deep a check goes.
enum class DbCheckDepth {
    // Every page of every table and index is read and its structure checked
    // (SQLite's quick_check), the free pages too: what runs before a repair.
    Quick,
    // Also every index against its table, row by row (SQLite's
    // integrity_check): for a nightly job; on a large practice it takes
    // several times as long as the quick check.
    Thorough,
};

// A structure check under way, or done.
class DbStructureCheck {
public:
    virtual ~DbStructureCheck() = default;

    // Whether the answer is in; never waits.
    virtual bool Answered() = 0;
    // Waits for the check to end and returns the damaged parts it found, in
    // the order the engine found them; empty when all is well. Throws
    // DbError when the check itself could not be made (the file could not
    // be read); a damaged file is an answer, not an error. May be asked
    // again: it returns the same.
    virtual std::vector<DbDamage> Answer() = 0;
    // How long the check took, in seconds, once answered.
    virtual double Seconds() = 0;
};

// A check whose answer is known already.
class AnsweredStructureCheck : public DbStructureCheck {
public:
    explicit AnsweredStructureCheck(std::vector<DbDamage> damage, double seconds = 0)
        : FDamage(std::move(damage)), FSeconds(seconds)
    {
    }
    bool Answered() override { return true; }
    std::vector<DbDamage> Answer() override { return FDamage; }
    double Seconds() override { return FSeconds; }

private:
    std::vector<DbDamage> FDamage;
    double FSeconds;
};
