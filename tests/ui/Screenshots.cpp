// Pictures of both windows for the documentation, taken from the real
// windows offscreen. The suite takes them into a temporary folder and checks
// what it wrote; with TOLVANE_SCREENSHOT_DIR set they go to that folder
// (choose-practice.png and main-window.png) and stay.
#include "tests/support/TempDir.h"
#include "tests/ui/Program.h"
#include "ui/TDbGrid.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A picture of `window` as written: it loads, has the window's size and
// shows more than one colour.
void ExpectPictureOf(const QWidget& window, const QString& file)
{
    const QImage picture(file);
    ASSERT_FALSE(picture.isNull()) << file.toStdString();
    EXPECT_EQ(picture.size(), window.size() * window.devicePixelRatio()) << file.toStdString();
    const QRgb first = picture.pixel(0, 0);
    bool drawn = false;
    for (int y = 0; y < picture.height() && !drawn; ++y)
        for (int x = 0; x < picture.width() && !drawn; ++x) drawn = picture.pixel(x, y) != first;
    EXPECT_TRUE(drawn) << file.toStdString() << " is blank";
}

TEST(Screenshots, BothWindows)
{
    std::optional<TempDir> scratch;
    if (!qEnvironmentVariableIsSet("TOLVANE_SCREENSHOT_DIR")) scratch.emplace();
    const QDir folder(scratch ? QString::fromStdString(scratch->path().string())
                              : qEnvironmentVariable("TOLVANE_SCREENSHOT_DIR"));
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
    ASSERT_EQ(program.Run(script), Ending::ScriptDone);
    ExpectPictureOf(program.frmChoosePractice, folder.filePath("choose-practice.png"));
    ExpectPictureOf(program.Form1, folder.filePath("main-window.png"));
}

}  // namespace
