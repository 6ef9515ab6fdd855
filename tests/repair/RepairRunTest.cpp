#include "tests/repair/RepairFixture.h"

#include "db/DbError.h"
#include "db/RepairLock.h"
#include "repair/ParentKeyCheck.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestCluster.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <stdexcept>

namespace {

class WholeRun : public BothEngines {};
RUN_ON_BOTH_ENGINES(WholeRun);

// A practice with one orphan of every kind.
void AddOneOrphanOfEachKind(PracticeDatabase& practice)
{
    practice.AddCase(1, "AAA001", "GONE");
    practice.AddTransaction("AAA001", 1, "LOST1", "A", "NEWDR", 50);
    practice.AddTransaction("NOCHART", 8, "99213", "A", "NEWDR", 0);
}

TEST(RepairRun, NoOptionTickedWritesFiveZeroLinesWithoutTouchingTheDatabase)
{
    TempDir nowhere;
    const auto run = RunRepair(nowhere.file("MISSING/MWDDF.ADD"), {});

    EXPECT_EQ(run.order, (std::vector<RepairStep>{RepairStep::Cases, RepairStep::ProcedureCodes, RepairStep::Claims,
                                                  RepairStep::Insurance, RepairStep::Providers}));
    EXPECT_EQ(run.lines.at(RepairStep::Cases), "0 orphaned cases and charts corrected.");
    EXPECT_EQ(run.lines.at(RepairStep::ProcedureCodes), "0 orphaned Procedures corrected.");
    EXPECT_EQ(run.lines.at(RepairStep::Claims), "0 orphaned claims corrected.");
    EXPECT_EQ(run.lines.at(RepairStep::Insurance), "0 orphaned Insurance codes corrected.");
    EXPECT_EQ(run.lines.at(RepairStep::Providers), "0 orphaned Provider codes corrected.");
}

TEST_P(WholeRun, EveryPassRepairsAndASecondRunFindsNothing)
{
    PracticeDatabase practice(GetParam());
    AddOneOrphanOfEachKind(practice);

    const auto first = RunRepair(practice.DictionaryPath(), kEveryStep);
    const auto second = RunRepair(practice.DictionaryPath(), kEveryStep);

    EXPECT_EQ(first.lines.at(RepairStep::Cases), "1 orphaned cases and charts corrected.");
    EXPECT_EQ(first.lines.at(RepairStep::ProcedureCodes), "2 orphaned Procedures corrected.");
    EXPECT_EQ(first.lines.at(RepairStep::Claims), "1 orphaned claims corrected.");
    EXPECT_EQ(first.lines.at(RepairStep::Insurance), "1 orphaned Insurance codes corrected.");
    EXPECT_EQ(first.lines.at(RepairStep::Providers), "1 orphaned Provider codes corrected.");
    EXPECT_EQ(first.eventTurns, 1 + 2 + 2 + 1 + 1 + 1);  // one turn per row, charts' two rows included
    for (const auto& [step, line] : second.lines) EXPECT_EQ(line.substr(0, 2), "0 ") << line;
}

TEST(RepairRun, AnErrorEndsTheRunAndLeavesLaterLinesUnwritten)
{
    // The cases step, not ticked, writes its line without the database; the
    // procedure codes step cannot reach it.
    TempDir nowhere;
    RecordingFrontEnd frontEnd({RepairStep::ProcedureCodes});
    TDbConnection datapath("datapath");
    SetUpPracticeConnection(datapath, nowhere.file("MISSING/MWDDF.ADD"));
    try {
        RepairRun(datapath).Execute(frontEnd);
        ADD_FAILURE() << "the run went on";
    } catch (const DbConnectError& error) {
        // The connection's own message, without a query name in front.
        EXPECT_EQ(std::string(error.what()).rfind("qry", 0), std::string::npos) << error.what();
    }
    EXPECT_EQ(frontEnd.order, std::vector<RepairStep>{RepairStep::Cases});
    EXPECT_EQ(frontEnd.lines[RepairStep::Cases], "0 orphaned cases and charts corrected.");
}

// An insert rejected half-way through a pass undoes the whole pass; the
// passes before it stay. Only their placeholders are reported, none of the
// failing pass (not even those it inserted before the rejected insert).
TEST_P(WholeRun, AFailingPassLeavesTheDatabaseAsItWasBeforeThatPass)
{
    struct Case {
        RepairStep failingStep;
        std::string condition;  // refuses the second insert of that pass
        std::string failingTable;
        std::string failingQuery;        // the error names it, also where the engine reports it late
        std::set<std::string> reported;  // the tables of the placeholders reported
    };
    const std::vector<Case> cases = {
        {RepairStep::Cases, "NEW.\"Case Number\" = 8", "MWCAS", "qryAddCase", {}},
        {RepairStep::Claims, "NEW.\"Claim Number\" = 51", "MWCLA", "qryAddClaim", {"MWCAS", "MWPAT", "MWPRO"}},
        {RepairStep::Insurance, "NEW.\"Code\" = 'GONE2'", "MWINS", "qryAddIns", {"MWCAS", "MWPAT", "MWPRO", "MWCLA"}},
        {RepairStep::Providers,
         "NEW.\"Code\" = 'NEWDR2'",
         "MWPHY",
         "qryAddProv",
         {"MWCAS", "MWPAT", "MWPRO", "MWCLA", "MWINS"}},
    };
    for (const Case& c : cases) {
        PracticeDatabase practice(GetParam());
        practice.AddCase(1, "AAA001", "GONE1", "GONE2");
        practice.AddTransaction("AAA001", 7, "LOST1", "A", "NEWDR1", 50);
        practice.AddTransaction("AAA001", 8, "LOST1", "A", "NEWDR2", 51);
        practice.RefuseInsertsWhere(c.failingTable, c.condition);
        const Rows before = practice.Select("Select Count(*) From " + c.failingTable);

        RecordingFrontEnd frontEnd(kEveryStep);
        TDbConnection datapath("datapath");
        SetUpPracticeConnection(datapath, practice.DictionaryPath());
        RepairRun run(datapath);
        std::string error = "no error";
        try {
            run.Execute(frontEnd);
        } catch (const DbError& failure) {
            error = failure.what();
        }
        datapath.Disconnect();

        EXPECT_TRUE(error.starts_with(c.failingQuery + ": ")) << error;
        EXPECT_EQ(practice.Select("Select Count(*) From " + c.failingTable), before) << c.failingTable;
        EXPECT_EQ(practice.Connection().ColumnType("MWCAS", "Case Number"), "Autoinc");
        EXPECT_EQ(practice.Connection().ColumnType("MWCLA", "Claim Number"), "Autoinc");
        EXPECT_EQ(frontEnd.lines.count(c.failingStep), 0u) << c.failingTable;
        if (c.failingStep != RepairStep::Cases) {  // the passes before stay
            EXPECT_EQ(practice.Select("Select Count(*) From MWPRO"), (Rows{{"1"}})) << c.failingTable;
        }
        std::set<std::string> reported;
        for (const Placeholder& placeholder : frontEnd.placeholders) reported.insert(placeholder.table);
        EXPECT_EQ(reported, c.reported) << c.failingTable;
    }
}

// A front end that does not list placeholders (the window, the benchmark,
// tolvane-cli without --list) is told of none, and one that shows no
// progress (all but tolvane-cli on a terminal) hears of none; the run
// repairs and counts all the same.
TEST_P(WholeRun, AFrontEndThatListsNoPlaceholdersAndShowsNoProgressIsToldOfNeither)
{
    PracticeDatabase practice(GetParam());
    AddOneOrphanOfEachKind(practice);
    const auto listed = RunRepair(practice.DictionaryPath(), kEveryStep, RepairMode::DryRun);

    RecordingFrontEnd unlisted(kEveryStep);
    unlisted.lists = false;
    unlisted.showsProgress = false;
    TDbConnection datapath("datapath");
    SetUpPracticeConnection(datapath, practice.DictionaryPath());
    RepairRun(datapath).Execute(unlisted);

    EXPECT_EQ(listed.placeholders.size(), 8u);
    EXPECT_TRUE(unlisted.placeholders.empty());
    EXPECT_FALSE(listed.progress.empty());
    EXPECT_TRUE(unlisted.progress.empty());
    EXPECT_EQ(unlisted.lines, listed.lines);
    for (const auto& [step, line] : RunRepair(practice.DictionaryPath(), kEveryStep).lines)
        EXPECT_EQ(line.substr(0, 2), "0 ") << line;
}

// A front end that shows progress hears of every search as it begins, then
// of every row once processed, with the rows the search found.
TEST(RepairRun, AFrontEndThatShowsProgressHearsOfEverySearchAndEveryRow)
{
    PracticeDatabase practice;
    AddOneOrphanOfEachKind(practice);
    const auto run = RunRepair(practice.DictionaryPath(), kEveryStep);

    std::vector<std::string> heard;
    for (const PassProgress& report : run.progress) {
        std::ostringstream text;
        PrintTo(report.step, &text);
        if (report.searching)
            text << " searching";
        else
            text << " " << report.done << " of " << report.found;
        heard.push_back(text.str());
    }
    // The charts' second search and the insurance's last two find nothing.
    EXPECT_EQ(heard, (std::vector<std::string>{"Cases searching", "Cases 1 of 1", "Charts searching", "Charts 1 of 2",
                                               "Charts 2 of 2", "Charts searching", "ProcedureCodes searching",
                                               "ProcedureCodes 1 of 2", "ProcedureCodes 2 of 2", "Claims searching",
                                               "Claims 1 of 1", "Insurance searching", "Insurance 1 of 1",
                                               "Insurance searching", "Insurance searching", "Providers searching",
                                               "Providers 1 of 1"}));
}

// A parent key that holds no value in some row would make its search's
// "not in" find nothing. The run ends before the pass whose search reads it,
// with an error naming the table and the column: the passes before keep their
// repairs, that pass and the later ones leave nothing and write no count line.
// With that pass unticked, its key is never looked at.
TEST_P(WholeRun, AParentKeyWithoutValueEndsTheRunBeforeThePassThatReadsIt)
{
    struct Case {
        RepairStep step;
        std::string table;  // the parent table, which is also where the step inserts
        std::string column;
        bool autoinc;
    };
    const std::vector<Case> cases = {
        {RepairStep::Cases, "MWCAS", "Case Number", true},      {RepairStep::Charts, "MWPAT", "Chart Number", false},
        {RepairStep::ProcedureCodes, "MWPRO", "Code 1", false}, {RepairStep::Claims, "MWCLA", "Claim Number", true},
        {RepairStep::Insurance, "MWINS", "Code", false},        {RepairStep::Providers, "MWPHY", "Code", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // A number column of the server cannot hold NULL, even while switched to integer.
        if (c.autoinc && GetParam() == PracticeEngine::Server) continue;
        PracticeDatabase practice(GetParam());
        AddOneOrphanOfEachKind(practice);
        if (c.autoinc) {
            practice.InsertNumbered(c.table, c.column, {{c.column, nullptr}});
        } else {
            practice.DropNotNull(c.table);
            practice.Insert(c.table, {{c.column, nullptr}});
        }
        std::map<RepairStep, Rows> before;
        for (const Case& other : cases) before[other.step] = practice.Select("Select Count(*) From " + other.table);

        RecordingFrontEnd frontEnd(kEveryStep);
        TDbConnection datapath("datapath");
        SetUpPracticeConnection(datapath, practice.DictionaryPath());
        RepairRun run(datapath);
        try {
            run.Execute(frontEnd);
            ADD_FAILURE() << "the run went on";
        } catch (const ParentKeyError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind(c.table + ": \"" + c.column + "\" ", 0), 0u) << message;
            EXPECT_EQ(message.back(), '.') << message;
        }
        datapath.Disconnect();

        std::set<std::string> repairedTables;
        std::vector<RepairStep> linesWritten;
        for (const Case& other : cases) {
            const Rows after = practice.Select("Select Count(*) From " + other.table);
            if (other.step < c.step) {
                EXPECT_NE(after, before[other.step]) << other.table << " not repaired";
                repairedTables.insert(other.table);
                if (other.step != RepairStep::Charts) linesWritten.push_back(other.step);
            } else {
                EXPECT_EQ(after, before[other.step]) << other.table << " touched";
            }
        }
        EXPECT_EQ(frontEnd.order, linesWritten);
        for (const Placeholder& placeholder : frontEnd.placeholders)
            EXPECT_EQ(repairedTables.count(placeholder.table), 1u) << placeholder.table << " reported";
        EXPECT_EQ(practice.Connection().ColumnType("MWCAS", "Case Number"), "Autoinc");
        EXPECT_EQ(practice.Connection().ColumnType("MWCLA", "Claim Number"), "Autoinc");

        std::set<RepairStep> others = kEveryStep;
        others.erase(c.step);
        EXPECT_NO_THROW(RunRepair(practice.DictionaryPath(), others));
    }
}

TEST_P(WholeRun, ARejectedProcedureInsertIsDroppedAndNotCounted)
{
    PracticeDatabase practice(GetParam());
    practice.AddTransaction("AAA001", 1, "BAD", "A");
    practice.AddTransaction("AAA001", 1, "GOOD", "A");
    practice.RefuseInsertsWhere("MWPRO", "NEW.\"Code 1\" = 'BAD'");

    const auto run = RunRepair(practice.DictionaryPath(), {RepairStep::ProcedureCodes, RepairStep::Providers});

    EXPECT_EQ(run.lines.at(RepairStep::ProcedureCodes), "1 orphaned Procedures corrected.");
    EXPECT_EQ(run.lines.at(RepairStep::Providers), "1 orphaned Provider codes corrected.");
    EXPECT_EQ(practice.Select("Select \"Code 1\" From MWPRO"), (Rows{{"GOOD"}}));
}

// The refusal a second run shows: the lock's message, which on a server
// goes on to say who holds it (the tests reach it over its own socket).
void ExpectRepairLockedMessage(const std::string& message, std::optional<PracticeEngine> engine = std::nullopt)
{
    EXPECT_EQ(message.rfind(RepairLockedMessage, 0), 0u) << message;
    // Over the server's socket (Linux) or over TCP from this machine (Windows).
    const std::string holder =
        TestCluster().ClientHost() == "127.0.0.1" ? "the workstation at 127.0.0.1" : "the server itself";
    if (engine == PracticeEngine::Server) {
        EXPECT_NE(message.find(" It is held by a run from " + holder + " whose session has been idle for "),
                  std::string::npos)
            << message;
    } else if (engine == PracticeEngine::Local) {
        EXPECT_EQ(message, RepairLockedMessage);
    }
}

// Whether the practice's repair lock is held now: another connection to
// it is refused the lock, with the message a second run shows.
bool RepairLockHeld(const std::string& dictionaryPath)
{
    TDbConnection other("other");
    SetUpPracticeConnection(other, dictionaryPath);
    try {
        DbRepairLock lock(other);
        return false;
    } catch (const DbError& error) {
        ExpectRepairLockedMessage(error.what());
        return true;
    }
}

// Looks, at every count line, whether the repair lock is held; fails the
// run at the line of `failAt` when told to.
class LockWatchingFrontEnd : public RecordingFrontEnd {
public:
    LockWatchingFrontEnd(std::string dictionaryPath, std::optional<RepairStep> failAt)
        : RecordingFrontEnd(kEveryStep), FPath(std::move(dictionaryPath)), FFailAt(failAt)
    {
    }
    void WriteStatusLine(RepairStep step, const std::string& text) override
    {
        RecordingFrontEnd::WriteStatusLine(step, text);
        heldAtLines.push_back(RepairLockHeld(FPath));
        if (FFailAt == step) throw std::runtime_error("the front end failed");
    }
    std::vector<bool> heldAtLines;

private:
    std::string FPath;
    std::optional<RepairStep> FFailAt;
};

TEST_P(WholeRun, ARunHoldsTheRepairLockFromItsFirstPassToItsEnd)
{
    struct Case {
        RepairMode mode;
        std::optional<RepairStep> failAt;
        std::size_t lines;
    };
    const Case cases[] = {
        {RepairMode::Commit, std::nullopt, 5},
        {RepairMode::DryRun, std::nullopt, 5},
        {RepairMode::Commit, RepairStep::Claims, 3},  // the run ends with an error
        {RepairMode::DryRun, RepairStep::Cases, 1},
    };
    PracticeDatabase practice(GetParam());
    AddOneOrphanOfEachKind(practice);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dry run " << (c.mode == RepairMode::DryRun) << ", failing at "
                                        << testing::PrintToString(c.failAt));
        TDbConnection datapath("datapath");
        SetUpPracticeConnection(datapath, practice.DictionaryPath());
        LockWatchingFrontEnd frontEnd(practice.DictionaryPath(), c.failAt);
        try {
            RepairRun(datapath).Execute(frontEnd, c.mode);
            EXPECT_FALSE(c.failAt.has_value());
        } catch (const std::runtime_error&) {
            EXPECT_TRUE(c.failAt.has_value());
        }
        EXPECT_EQ(frontEnd.heldAtLines, std::vector<bool>(c.lines, true));
        // Released as the run ends, though its connection stays open.
        EXPECT_TRUE(datapath.Connected());
        EXPECT_FALSE(RepairLockHeld(practice.DictionaryPath()));
    }
}

TEST_P(WholeRun, ARunOnAPracticeAnotherRunIsRepairingEndsAtOnceAndChangesNothing)
{
    PracticeDatabase practice(GetParam());
    AddOneOrphanOfEachKind(practice);
    const Rows casesBefore = practice.Select("Select * From MWCAS" + practice.InInsertOrder());
    practice.Connection().Disconnect();
    const std::string bytes = FileBytes(practice.DictionaryPath());
    {
        TDbConnection firstRun("first run");
        SetUpPracticeConnection(firstRun, practice.DictionaryPath());
        DbRepairLock held(firstRun);
        for (RepairMode mode : {RepairMode::Commit, RepairMode::DryRun}) {
            TDbConnection datapath("datapath");
            SetUpPracticeConnection(datapath, practice.DictionaryPath());
            RecordingFrontEnd frontEnd(kEveryStep);
            try {
                RepairRun(datapath).Execute(frontEnd, mode);
                ADD_FAILURE() << "the second run went on";
            } catch (const DbError& error) {
                ExpectRepairLockedMessage(error.what(), GetParam());
            }
            EXPECT_TRUE(frontEnd.lines.empty());
            EXPECT_EQ(frontEnd.eventTurns, 0);
        }
        // The same connection cannot take it twice either.
        EXPECT_THROW(firstRun.LockForRepair(), DbError);
    }
    EXPECT_EQ(FileBytes(practice.DictionaryPath()), bytes);
    EXPECT_EQ(practice.Select("Select * From MWCAS" + practice.InInsertOrder()), casesBefore);

    // Released, the practice is repaired as usual.
    const auto run = RunRepair(practice.DictionaryPath(), kEveryStep);
    EXPECT_EQ(run.lines.at(RepairStep::Cases), "1 orphaned cases and charts corrected.");
}

TEST_P(WholeRun, ADryRunShowsTheRealRunAndChangesNoRow)
{
    PracticeDatabase practice(GetParam());
    AddOneOrphanOfEachKind(practice);
    const auto everyRow = [&practice] {
        std::vector<Rows> tables;
        for (const char* table : {"MWPAT", "MWCAS", "MWPRO", "MWINS", "MWPHY", "MWCLA", "MWTRN"})
            tables.push_back(practice.Select(std::string("Select * From ") + table + practice.InInsertOrder()));
        return tables;
    };
    const std::vector<Rows> before = everyRow();

    const auto dry = RunRepair(practice.DictionaryPath(), kEveryStep, RepairMode::DryRun);
    EXPECT_EQ(everyRow(), before);
    EXPECT_EQ(practice.Connection().ColumnType("MWCAS", "Case Number"), "Autoinc");
    EXPECT_EQ(practice.Connection().ColumnType("MWCLA", "Claim Number"), "Autoinc");

    const auto real = RunRepair(practice.DictionaryPath(), kEveryStep);
    EXPECT_EQ(dry.lines, real.lines);
    ASSERT_EQ(dry.placeholders.size(), real.placeholders.size());
    for (std::size_t i = 0; i < dry.placeholders.size(); ++i)
        EXPECT_EQ(dry.placeholders[i].keys, real.placeholders[i].keys);
}

TEST(RepairRun, ADryRunPrintsTheSameLinesAndLeavesTheFileByteForByte)
{
    PracticeDatabase practice;
    AddOneOrphanOfEachKind(practice);
    practice.Connection().Disconnect();
    const std::string bytes = FileBytes(practice.DictionaryPath());

    const auto dry = RunRepair(practice.DictionaryPath(), kEveryStep, RepairMode::DryRun);
    EXPECT_EQ(FileBytes(practice.DictionaryPath()), bytes);

    const auto real = RunRepair(practice.DictionaryPath(), kEveryStep);
    EXPECT_EQ(dry.lines, real.lines);
    ASSERT_EQ(dry.placeholders.size(), real.placeholders.size());
    for (std::size_t i = 0; i < dry.placeholders.size(); ++i)
        EXPECT_EQ(dry.placeholders[i].keys, real.placeholders[i].keys);
}

// A dry run whose changes outgrow the engine's cache, on a file with free
// pages, which the engine would fill in the file and not restore.
TEST(RepairRun, ALargeDryRunLeavesTheFileByteForByte)
{
    PracticeDatabase practice;
    const std::string codes = "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 50000) "
                              "Select printf('P%05d', i) As code From n";
    practice.Exec("Insert Into MWTRN (\"Procedure Code\", \"Transaction Type\", \"Attending Provider\") "
                  "Select code, 'A', '' From (" +
                  codes + ")");
    practice.Exec("Insert Into MWPRO (\"Code 1\") " + codes);
    practice.Exec("Delete From MWPRO");  // leaves free pages in the file
    practice.Connection().Disconnect();
    const std::string bytes = FileBytes(practice.DictionaryPath());

    const auto dry = RunRepair(practice.DictionaryPath(), {RepairStep::ProcedureCodes}, RepairMode::DryRun);

    EXPECT_EQ(dry.lines.at(RepairStep::ProcedureCodes), "50000 orphaned Procedures corrected.");
    EXPECT_TRUE(FileBytes(practice.DictionaryPath()) == bytes) << "the dry run changed the file";
}

}  // namespace
