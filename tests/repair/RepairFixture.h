// A small practice for repair tests, on either engine: an empty practice
// built from the reference schema, a connection to it, and a front end that
// records what the run asks and writes. The suites that hold for both engines
// derive from BothEngines and run once on each.
#pragma once

#include "repair/RepairRun.h"
#include "tests/support/PracticeFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

// An empty practice with short ways to add the records the passes read.
class PracticeDatabase : public PracticeFixture {
public:
    explicit PracticeDatabase(PracticeEngine engine = PracticeEngine::Local) : PracticeFixture(engine) {}

    // Inserts a row with an explicit number (or NULL) in the table's Autoinc column.
    void InsertNumbered(const std::string& table, const std::string& column, const ColumnValues& values);
    // Makes an empty table again without its NOT NULL constraints, as a
    // practice may have it where they were never declared; its indexes too.
    void DropNotNull(const std::string& table);
    // " Order By ..." that lists a table's rows in the order they were inserted.
    std::string InInsertOrder() const
    {
        return Engine() == PracticeEngine::Local ? " Order By rowid" : " Order By ctid";
    }
    // Makes the table refuse, as a constraint does, each insert of a row for
    // which `condition` (on the new row, NEW) holds.
    void RefuseInsertsWhere(const std::string& table, const std::string& condition);

    void AddCase(int number, const std::string& chart, const std::string& carrier1 = "",
                 const std::string& carrier2 = "", const std::string& carrier3 = "");
    void AddClaim(int number, const std::string& chart, int caseNumber);
    void AddTransaction(const std::string& chart, int caseNumber, const std::string& procedure = "99213",
                        const std::string& type = "A", const std::string& provider = "DOC", int claim = 0);
};

// Orphans of every kind, each missing parent named by rows of its own: case 1
// (chart AAA001, which has no patient, and carrier GONE) with two
// transactions on claim 50 of procedure LOST1 by provider NEWDR; a
// transaction of the missing case 8 and chart NOCHART, of procedure 99213;
// and claim 60, of the office's own, for case 8.
void AddOrphansOfEveryKind(PracticeDatabase& practice);

// Steps by name in test messages.
inline void PrintTo(RepairStep step, std::ostream* out)
{
    static const char* const names[] = {"Cases", "Charts", "ProcedureCodes", "Claims", "Insurance", "Providers"};
    *out << names[static_cast<int>(step)];
}

// Every option ticked.
inline const std::set<RepairStep> kEveryStep = {RepairStep::Cases,  RepairStep::Charts,    RepairStep::ProcedureCodes,
                                                RepairStep::Claims, RepairStep::Insurance, RepairStep::Providers};

// Ticks the given steps and records the lines, placeholders, progress and
// option reads. Lists the placeholders and shows progress unless told otherwise.
class RecordingFrontEnd : public RepairFrontEnd {
public:
    explicit RecordingFrontEnd(std::set<RepairStep> ticked = {}) : ticked(std::move(ticked)) {}

    bool IsTicked(RepairStep step) override
    {
        reads.push_back(step);
        return ticked.count(step) > 0;
    }
    void WriteStatusLine(RepairStep step, const std::string& text) override
    {
        lines[step] = text;
        order.push_back(step);
    }
    void ProcessPendingMessages() override { ++eventTurns; }
    bool ListsPlaceholders() override { return lists; }
    void PlaceholderInserted(const Placeholder& placeholder) override { placeholders.push_back(placeholder); }
    bool ShowsProgress() override { return showsProgress; }
    void PassProgressed(const PassProgress& report) override { progress.push_back(report); }

    std::set<RepairStep> ticked;
    bool lists = true;
    bool showsProgress = true;
    std::vector<RepairStep> reads;
    std::map<RepairStep, std::string> lines;
    std::vector<RepairStep> order;
    std::vector<Placeholder> placeholders;
    std::vector<PassProgress> progress;
    int eventTurns = 0;
};

// Each placeholder as its table followed by its keys, sorted: what the run
// inserted, whatever order it came in.
std::vector<std::vector<std::string>> SortedPlaceholders(const std::vector<Placeholder>& placeholders);

// A test suite run once on each engine; GetParam() is the engine.
class BothEngines : public ::testing::TestWithParam<PracticeEngine> {};

// The engines' names in test names.
std::string EngineName(const ::testing::TestParamInfo<PracticeEngine>& info);

#define RUN_ON_BOTH_ENGINES(Suite)                                                                                     \
    INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::Values(PracticeEngine::Local, PracticeEngine::Server), EngineName)

// A connection to the practice that logs in as every practice connection does.
void SetUpPracticeConnection(TDbConnection& connection, const std::string& dictionaryPath);

// Runs the repair on a fresh connection to the practice, as the window does.
RecordingFrontEnd RunRepair(const std::string& dictionaryPath, std::set<RepairStep> ticked,
                            RepairMode mode = RepairMode::Commit);
