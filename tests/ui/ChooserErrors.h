// A practice list whose every pick fails, and a user who tries each way of
// picking in turn: what the start-up and handler-error tests share.
#pragma once

#include "tests/ui/PickWays.h"
#include "tests/ui/Program.h"

#include "db/TDbQuery.h"

#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

// A practice list without its "Data Path" column, holding one practice: every
// pick reports the missing field.
inline void CreateListWithoutDataPath(Program& program)
{
    program.root.CreateListTable("Create Table MWDBLIST (\"Dataset Name\" char(40))");
    TDbConnection list("list");
    list.SetConnectPath(program.root.RootPath());
    TDbQuery insert("insert", list, {"Insert Into MWDBLIST Values ('Main Street')"});
    insert.ExecSQL();
}

// Adds to the script, for each way in turn: once the chooser is in front, pick
// its first row that way and answer the error box the pick opens, its text
// going to shown[i] (shown must hold one text per way and outlive the script).
// Then Exit. A second box for the same error would stop the script.
inline void PickEachWayThenExit(UserScript& script, Program& program, const std::vector<PickWay>& ways,
                                std::vector<std::string>& shown)
{
    for (std::size_t i = 0; i < ways.size(); ++i) {
        script
            .Then([&, way = ways[i]] {
                if (!program.ChooserOpen()) return false;
                // Later: the error box the pick opens must leave the script free.
                Soon([&, way] { PickRow(program.frmChoosePractice, 0, way); });
                return true;
            })
            .AnswerBox(&shown[i]);
    }
    script.Then([&] {
        if (!program.ChooserOpen()) return false;
        QTest::mouseClick(program.frmChoosePractice.Button2, Qt::LeftButton);
        return true;
    });
}
