// Inserts whose outcome the caller does not wait for (a pipelined statement,
// DbSession::executePipelined), held back and given to the engine together:
// a pass that inserts a placeholder for each of 300,000 orphans runs one
// statement per batch of rows, not one per row, on either engine.
//
// Only an insert of one row of values is held:
//
//   Insert Into <table> (<columns>) Values (<values>)
//
// The rows held of one statement become inserts of many rows, in the order
// they came: batches of 64 rows, and what is left in batches of 32, 16...
// 1 rows, so that an engine sees few distinct statements and prepares each
// once. Each row's parameters are renamed (:chart becomes :r3_chart in the
// fourth row), so a name written twice in the row is still one value. An
// engine runs every row of such an insert or none, and a pipelined insert
// that fails makes its transaction level unusable until it is rolled back
// anyway: which row failed, and whether the rows before it went in, changes
// nothing the caller can see. The engine's message is the same as for the
// row alone.
//
// The session gives the rows held to the engine before a statement that
// names their table, and before anything else it is asked to do (a
// transaction boundary, a column type), so every statement that could see
// the rows sees them as if each had run at once; a rollback drops the rows
// held with the level they belong to.
#pragma once

#include "db/DbEngine.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class PipelinedInserts {
public:
    // Rows given to the engine in one statement at most.
    static constexpr std::size_t kRowsPerBatch = 64;

    // One insert of several rows held.
    struct Batch {
        const std::string* sql;  // valid while this object lives
        std::vector<DbNamedValue> params;
    };

    // Holds one execution of `sql`, when it inserts one row of values and no
    // other statement's rows are held; returns whether it did.
    bool hold(const std::string& sql, const std::vector<DbNamedValue>& params, const std::string& queryName);
    bool empty() const { return FRows.empty(); }
    bool full() const { return FRows.size() >= kRowsPerBatch; }
    // Whether rows of a statement other than `sql` are held.
    bool holdsOther(const std::string& sql) const { return !FRows.empty() && sql != FSql; }
    // Whether `sql` names the table the rows held go into.
    bool concerns(const std::string& sql);
    // The query whose rows are held, and its statement.
    const std::string& queryName() const { return FQueryName; }
    const std::string& heldStatement() const { return FSql; }
    // The name a parameter of a batch (r3_chart) has in the held statement (chart).
    static std::string_view HeldParamName(std::string_view batchName);

    // The inserts of every row held, in order, which are then forgotten.
    std::vector<Batch> take();
    void drop() { FRows.clear(); }

private:
    // A statement taken apart: the text before its row of values, the row,
    // and where its parameters stand in the row; the inserts of n rows made
    // of it so far, by n.
    struct Shape {
        std::string table;  // in lower case
        std::string head;
        std::string row;
        std::vector<std::pair<std::size_t, std::size_t>> params;  // offset and length in `row`, ':' included
        std::vector<std::string> names;                           // of each, without ':'
        std::unordered_map<std::size_t, std::string> inserts;
    };
    Shape* shapeOf(const std::string& sql);
    const std::string& insertOf(Shape& shape, std::size_t rows);
    const std::string& rowParamName(std::size_t row, const std::string& name);

    std::unordered_map<std::string, std::optional<Shape>> FShapes;             // by statement text
    std::unordered_map<std::string, std::vector<std::string>> FNamesIn;        // lower-case names, by statement text
    std::unordered_map<std::string, std::vector<std::string>> FRowParamNames;  // by parameter name, per row
    std::string FSql;
    std::string FQueryName;
    Shape* FShape = nullptr;
    std::vector<std::vector<DbNamedValue>> FRows;
};
