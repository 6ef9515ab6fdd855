// The numbering of a server practice across a repair step that fails
// part-way, after it has moved a sequence past a number far ahead: the step
// leaves every sequence where it stood or, where another workstation
// numbered rows meanwhile, at the number it took; the same step done leaves
// the sequence past the number it wrote.
#include "db/DbError.h"
#include "tests/postgres/ServerFixture.h"
#include "tests/repair/RepairFixture.h"

namespace {

struct FailingStep {
    RepairStep step;
    const char* table;
    const char* column;
    const char* refused;  // refuses the placeholder of the number far ahead, after its advance
};

const FailingStep kFailingSteps[] = {
    {RepairStep::Cases, "MWCAS", "Case Number", "NEW.\"Case Number\" = 2147483640"},
    {RepairStep::Claims, "MWCLA", "Claim Number", "NEW.\"Claim Number\" = 9000"},
};

// Another workstation numbers a row of `table` (the server gives the
// number) while the step runs, once.
class NumberingElsewhereFrontEnd : public RecordingFrontEnd {
public:
    NumberingElsewhereFrontEnd(const std::string& path, RepairStep step, std::string table)
        : RecordingFrontEnd({step}), FTable(std::move(table))
    {
        SetUpPracticeConnection(FOther, path);
    }
    void ProcessPendingMessages() override
    {
        RecordingFrontEnd::ProcessPendingMessages();
        if (taken || FTable.empty()) return;
        ColumnValues row = {{"Chart Number", "ELSEWHR"}};
        if (FTable == "MWCLA") row.push_back({"Case Number", 1});
        InsertRow(FOther, FTable, row);
        const std::string column = FTable == "MWCAS" ? "Case Number" : "Claim Number";
        taken = std::stoll(
            SelectRows(FOther, "Select \"" + column + "\" From " + FTable + " Where \"Chart Number\" = 'ELSEWHR'")
                .at(0)
                .at(0));
    }
    long long taken = 0;

private:
    std::string FTable;
    TDbConnection FOther{"other"};
};

TEST(FailedStepNumberingTest, AStepThatFailsPartWayLeavesEverySequenceWhereItStoodOrWhereOthersTookIt)
{
    for (const FailingStep& failing : kFailingSteps) {
        for (const bool elsewhere : {false, true}) {
            SCOPED_TRACE(std::string(failing.table) + (elsewhere ? ", numbered elsewhere" : ""));
            PracticeDatabase practice(PracticeEngine::Server);
            AddMistypedNumbers(practice);
            practice.RefuseInsertsWhere(failing.table, failing.refused);
            ASSERT_EQ(NumberingOf(practice.Connection()), kNumberingBeforeRepair);

            NumberingElsewhereFrontEnd frontEnd(practice.DictionaryPath(), failing.step,
                                                elsewhere ? failing.table : "");
            TDbConnection datapath("datapath");
            SetUpPracticeConnection(datapath, practice.DictionaryPath());
            EXPECT_THROW(RepairRun(datapath).Execute(frontEnd, RepairMode::Commit), DbError);
            datapath.Disconnect();
            EXPECT_EQ(practice.Select(std::string("Select Count(*) From ") + failing.table +
                                      " Where \"Chart Number\" <> 'ELSEWHR'"),
                      (Rows{{failing.step == RepairStep::Cases ? "3" : "2"}}));

            PracticeNumbering expected = kNumberingBeforeRepair;
            if (elsewhere) {
                ASSERT_GT(frontEnd.taken, 0);
                (failing.step == RepairStep::Cases ? expected.cases : expected.claims) = frontEnd.taken;
            }
            EXPECT_EQ(NumberingOf(practice.Connection()), expected);

            // Once the row goes in, the step leaves the sequence past it.
            practice.ExecNative(std::string("Drop Trigger refuse On ") + failing.table);
            RunRepair(practice.DictionaryPath(), {failing.step});
            const Rows largest =
                practice.Select(std::string("Select Max(\"") + failing.column + "\") From " + failing.table);
            EXPECT_EQ(largest, (Rows{{failing.step == RepairStep::Cases ? "2147483640" : "9000"}}));
            EXPECT_EQ(std::to_string(SequenceFloor(practice.Connection(), failing.table, failing.column)),
                      largest.at(0).at(0));
        }
    }
}

}  // namespace
