// Pictures of both windows for the documentation: run with
// TOLVANE_SCREENSHOT_DIR set to the folder that receives choose-practice.png
// and main-window.png.
#include "tests/ui/Program.h"
#include "ui/TDbGrid.h"

#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(Screenshots, BothWindows)
{
    if (!qEnvironmentVariableIsSet("TOLVANE_SCREENSHOT_DIR"))
        GTEST_SKIP() << "Set TOLVANE_SCREENSHOT_DIR to take the pictures.";
    const QDir folder(qEnvironmentVariable("TOLVANE_SCREENSHOT_DIR"));
    Program program;
    program.root.CreateList({{"Main Street", program.root.CreatePracticeFolder("main")},
                             {"Harbor Clinic", "D:\\MEDIDATA\\HARBOR\\"},
                             {"Riverside Family Practice", "\\\\SERVER\\MEDIDATA\\RIVERSIDE"}});
    UserScript script;
    script
        .Then([&] {
            if (!program.ChooserOpen()) return false;
            QTest::keyClick(program.frmChoosePractice.DBGrid1, Qt::Key_Down);
            EXPECT_TRUE(program.frmChoosePractice.grab().save(folder.filePath("choose-practice.png")));
            QTest::keyClick(program.frmChoosePractice.DBGrid1, Qt::Key_Up);
            QTest::keyClick(program.frmChoosePractice.DBGrid1, Qt::Key_Up);
            QTest::keyClick(program.frmChoosePractice.DBGrid1, Qt::Key_Down);
            QTest::keyClick(program.frmChoosePractice.DBGrid1, Qt::Key_Return);
            return true;
        })
        .Then([&] {
            if (!program.MainWindowReady()) return false;
            program.Form1.CheckBox1->setChecked(true);
            program.Form1.CheckBox5->setChecked(true);
            Soon([&] { QTest::mouseClick(program.Form1.Button1, Qt::LeftButton); });
            return true;
        })
        .AnswerBox(nullptr)
        .Then([&] {
            if (!program.MainWindowReady()) return false;
            EXPECT_TRUE(program.Form1.grab().save(folder.filePath("main-window.png")));
            return true;
        });
    EXPECT_EQ(program.Run(script), Ending::ScriptDone);
}

}  // namespace
