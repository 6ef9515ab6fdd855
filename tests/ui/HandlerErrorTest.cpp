// Errors in the windows' handlers are shown by the handlers themselves and
// never pass through the framework's code. An error that passes leaves the
// framework's own cleanup undone (a guard, a copy of the mouse event), which
// the sanitizer round reports as leaks and ends with an abort; and it
// reaches the application object's last resort, whose critical message
// fails any window test (main.cpp).
#include "tests/ui/PickWays.h"
#include "tests/ui/Program.h"

#include "db/TDbQuery.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(HandlerErrors, RepeatedErrorsInEveryPickAreEachShownOnceAndTheChooserGoesOn)
{
    Program program;
    program.root.CreateListTable("Create Table MWDBLIST (\"Dataset Name\" char(40))");
    {
        TDbConnection list("list");
        list.SetConnectPath(program.root.RootPath());
        TDbQuery insert("insert", list, {"Insert Into MWDBLIST Values ('Main Street')"});
        insert.ExecSQL();
    }
    const int kRounds = 3;
    const std::size_t picks = kRounds * std::size(kPickWays);
    std::vector<std::string> shown(picks);
    UserScript script;
    for (std::size_t pick = 0; pick < picks; ++pick) {
        // Each pick's box is answered; the next pick waits for the chooser in
        // front again, so a second box for the same error would stop the script.
        script
            .Then([&, way = kPickWays[pick % std::size(kPickWays)]] {
                if (!program.ChooserOpen()) return false;
                Soon([&, way] { PickRow(program.frmChoosePractice, 0, way); });
                return true;
            })
            .AnswerBox(&shown[pick]);
    }
    script.Then([&] {
        if (!program.ChooserOpen()) return false;
        QTest::mouseClick(program.frmChoosePractice.Button2, Qt::LeftButton);
        return true;
    });
    EXPECT_EQ(program.Run(script), Ending::ProgramEnded);
    EXPECT_EQ(shown, std::vector<std::string>(picks, "MWDBLIST: Field 'Data Path' not found."));
}

}  // namespace
