// The procedure codes step on the server, where its inserts go ahead without
// waiting once one has gone in: an insert that fails otherwise than by a
// refusal still ends the step, with that insert's message, and nothing of
// the step is kept.
#include "db/DbError.h"
#include "tests/postgres/ServerFixture.h"
#include "tests/repair/RepairFixture.h"

namespace {

TEST(ServerProcedureCodes, AnInsertFailingOtherwiseThanByARefusalEndsTheStepWithNothingOfItKept)
{
    PracticeDatabase practice(PracticeEngine::Server);
    for (int at = 0; at < 20; ++at) practice.AddTransaction("AAA001", 1, "P" + std::to_string(100 + at), "A");
    practice.ExecNative(
        "Create Function broken() Returns trigger Language plpgsql As $$ Begin If NEW.\"Code 1\" = 'P112' Then "
        "Raise Exception 'the disk is full'; End If; Return NEW; End $$");
    practice.ExecNative("Create Trigger broken Before Insert On MWPRO For Each Row Execute Function broken()");

    RecordingFrontEnd frontEnd({RepairStep::ProcedureCodes});
    TDbConnection datapath("datapath");
    SetUpPracticeConnection(datapath, practice.DictionaryPath());
    std::string error = "no error";
    try {
        RepairRun(datapath).Execute(frontEnd, RepairMode::Commit);
    } catch (const DbError& failure) {
        error = failure.what();
    }
    datapath.Disconnect();

    EXPECT_EQ(error, "qryAddProc: the disk is full");
    EXPECT_EQ(frontEnd.lines.count(RepairStep::ProcedureCodes), 0u);
    EXPECT_EQ(practice.Select("Select Count(*) From MWPRO"), (Rows{{"0"}}));
    EXPECT_TRUE(frontEnd.placeholders.empty());
}

}  // namespace
