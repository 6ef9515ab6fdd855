// The chooser on its own: what it shows and what it returns.
#include "tests/ui/PickWays.h"
#include "tests/ui/PracticeRoot.h"
#include "tests/ui/QStringPrinter.h"
#include "tests/ui/UserScript.h"
#include "ui/TDataSource.h"
#include "ui/TDbGrid.h"
#include "ui/frmChoosePracticefrm.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class ChooserTest : public testing::Test {
protected:
    // The script plays the user while ChoosePractice has not yet returned. A script that does not
    // reach its end fails the test but does not stop it, and the caller then gets whatever the
    // choice holds by that time.
    ChosenPractice Choose(UserScript& script)
    {
        ChosenPractice chosen;
        EXPECT_EQ(script.Play([&] { chosen = chooser.ChoosePractice(); }), Ending::ScriptDone);
        return chosen;
    }

    // False as well while another modal window, such as an error box, is in front of the chooser.
    bool ChooserOpen() { return ActiveModal() == &chooser; }

    // Declared before the chooser, so it is made first and destroyed last, after the window that
    // reads its list.
    PracticeRoot root;
    TfrmChoosePractice chooser;
};

TEST_F(ChooserTest, ShowsEveryColumnOfTheListAndMarksTheCurrentRow)
{
    // Inserted out of name order, so that Harbor Clinic in row 0 further down shows the list is
    // sorted and not just in the order of insertion.
    root.CreateList({{"Main Street", "c:\\medidata\\clinic"}, {"Harbor Clinic", "d:\\data\\harbor\\"}});
    UserScript script;
    script.Then([&] {
        // Returning false holds the script at this step until the chooser is in front.
        if (!ChooserOpen()) return false;
        EXPECT_EQ(chooser.windowTitle(), "Choose A Practice");
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        EXPECT_EQ(chooser.minimumSize(), chooser.maximumSize());
        EXPECT_EQ(chooser.Button1->text(), "&Ok");
        EXPECT_EQ(chooser.Button2->text(), "&Exit");
        EXPECT_EQ(chooser.focusWidget(), chooser.DBGrid1);
        // A default or auto-default button in a Qt dialog is pressed by Enter from elsewhere in
        // the window, while here Enter is meant to pick from the grid alone.
        for (QPushButton* button : {chooser.Button1, chooser.Button2})
            EXPECT_FALSE(button->isDefault() || button->autoDefault());
        // Tab order: grid, Ok, Exit.
        QTest::keyClick(chooser.DBGrid1, Qt::Key_Tab);
        EXPECT_EQ(chooser.focusWidget(), chooser.Button1);
        QTest::keyClick(chooser.Button1, Qt::Key_Tab);
        EXPECT_EQ(chooser.focusWidget(), chooser.Button2);

        // Every column in result order, titled with its name, as wide as its
        // declared characters and at least as wide as the title.
        TDataSource& data = *chooser.DataSourceMWDBLIST;
        const char* titles[] = {"Dataset Name",    "Data Path",  "Practice Type",
                                "Program Version", "Created By", "Date Created"};
        const int declared[] = {40, 80, 12, 10, 20, 10};
        EXPECT_EQ(data.columnCount(), 6);
        const QFontMetrics metrics = chooser.DBGrid1->fontMetrics();
        // The count above is only expected, not asserted, so the loop is also bounded by the six
        // titles: a seventh column fails the test without reading past the arrays.
        for (int column = 0; column < data.columnCount() && column < 6; ++column) {
            EXPECT_EQ(data.headerData(column, Qt::Horizontal).toString(), titles[column]);
            // Both checks are lower bounds. For "Program Version" the title has 15 characters and
            // the declaration only 10, so there the title can be what decides.
            const int width = chooser.DBGrid1->columnWidth(column);
            EXPECT_GE(width, metrics.averageCharWidth() * declared[column]) << titles[column];
            EXPECT_GE(width, chooser.DBGrid1->horizontalHeader()->fontMetrics().horizontalAdvance(titles[column]))
                << titles[column];
        }

        // One row per practice, by dataset name; the first row current and marked.
        EXPECT_EQ(data.rowCount(), 2);
        EXPECT_EQ(data.data(data.index(0, 0)).toString(), "Harbor Clinic");
        EXPECT_EQ(data.data(data.index(1, 1)).toString(), "c:\\medidata\\clinic");
        EXPECT_EQ(chooser.MWDBLIST.RecNo(), 0);
        // The mark is the text in the row's own header. Which sign it is stays open; the current
        // row must have one and the other row none.
        EXPECT_NE(data.headerData(0, Qt::Vertical).toString(), "");
        EXPECT_EQ(data.headerData(1, Qt::Vertical).toString(), "");
        EXPECT_TRUE(chooser.DBGrid1->selectionModel()->isRowSelected(0, {}));

        // The current row follows the arrow keys and clicks.
        QTest::keyClick(chooser.DBGrid1, Qt::Key_Down);
        EXPECT_EQ(chooser.MWDBLIST.RecNo(), 1);
        EXPECT_EQ(data.headerData(0, Qt::Vertical).toString(), "");
        EXPECT_NE(data.headerData(1, Qt::Vertical).toString(), "");
        EXPECT_TRUE(chooser.DBGrid1->selectionModel()->isRowSelected(1, {}));
        // Back to row 0 by mouse, so that the move down by key and the move up by click are both
        // seen to reach the data set.
        ClickRow(chooser, 0);
        EXPECT_EQ(chooser.MWDBLIST.RecNo(), 0);
        QTest::mouseClick(chooser.Button2, Qt::LeftButton);
        return true;
    });
    const ChosenPractice chosen = Choose(script);
    EXPECT_EQ(chosen.datasetName, "");
    // After Exit the path is the bare file name with no folder, and the list is closed again, its
    // rows gone from the grid's model.
    EXPECT_EQ(chosen.dictionaryPath, "MWDDF.ADD");
    EXPECT_FALSE(chooser.DbConnectionRootDataPath.Connected());
    EXPECT_FALSE(chooser.MWDBLIST.Active());
    EXPECT_EQ(chooser.DataSourceMWDBLIST->rowCount(), 0);
}

TEST_F(ChooserTest, EveryWayPicksTheRowItMarks)
{
    root.CreateList({{"Main Street", "c:\\main"}, {"Harbor Clinic", "d:\\harbor"}, {"Oak Lane", "e:\\oak"}});
    // Indexed by the row as shown, in name order, not by the order of insertion above.
    const char* byName[] = {"Harbor Clinic", "Main Street", "Oak Lane"};
    for (PickWay way : kPickWays) {
        // Starts away from row 0, which is current when the list opens, so a way that picks the
        // current row instead of the one it was given is caught. The same chooser serves all the
        // rounds, so it is also reopened after earlier picks.
        for (int row : {2, 0, 1}) {
            UserScript script;
            script.Then([&, row, way] {
                if (!ChooserOpen()) return false;
                PickRow(chooser, row, way);
                return true;
            });
            EXPECT_EQ(Choose(script).datasetName, byName[row]) << Describe(way) << ", row " << row;
        }
    }
}

// tolvane --root DIR: the chooser lists DIR, whatever the settings name.
TEST_F(ChooserTest, ARootGivenOnTheCommandLineIsListedInsteadOfTheSettingsOne)
{
    root.CreateList({{"Main Street", "c:\\main"}});
    const std::string listed = root.RootPath();
    // The settings now name a folder other than the one holding the list, so Main Street can only
    // be found through the root given to the chooser.
    root.NameRoot(listed + "/not-this-one");
    chooser.UseRootDataPath(listed);
    UserScript script;
    script.Then([&] {
        if (!ChooserOpen()) return false;
        PickRow(chooser, 0, kPickWays[0]);
        return true;
    });
    EXPECT_EQ(Choose(script).datasetName, "Main Street");
}

TEST_F(ChooserTest, TheTitleRowAndTheIndicatorColumnAnswerTheMouseAsTheRowsDo)
{
    root.CreateList({{"Main Street", "c:\\main"}, {"Harbor Clinic", "d:\\harbor"}, {"Oak Lane", "e:\\oak"}});
    UserScript script;
    script.Then([&] {
        if (!ChooserOpen()) return false;
        // Moves the focus off the grid first; otherwise the focus check below would hold without
        // the click having done anything.
        chooser.Button1->setFocus();
        ClickIndicator(chooser, 2);
        EXPECT_EQ(chooser.MWDBLIST.RecNo(), 2);
        EXPECT_TRUE(chooser.DBGrid1->selectionModel()->isRowSelected(2, {}));
        EXPECT_NE(chooser.DataSourceMWDBLIST->headerData(2, Qt::Vertical).toString(), "");
        EXPECT_EQ(chooser.focusWidget(), chooser.DBGrid1);  // so Enter now picks it
        ClickTitle(chooser);                                // no row there: the marked row stays
        EXPECT_EQ(chooser.MWDBLIST.RecNo(), 2);
        EXPECT_TRUE(ChooserOpen());
        ClickIndicator(chooser, 0);
        EXPECT_EQ(chooser.MWDBLIST.RecNo(), 0);
        QTest::mouseClick(chooser.Button2, Qt::LeftButton);
        return true;
    });
    EXPECT_EQ(Choose(script).datasetName, "");  // single clicks pick nothing
}

TEST_F(ChooserTest, EscAndEnterOutsideTheGridDoNothingALineFeedInTheGridPicks)
{
    root.CreateList({{"Main Street", "c:\\medidata\\clinic"}});
    UserScript script;
    script
        .Then([&] {
            if (!ChooserOpen()) return false;
            // None of these keys may close the chooser or pick a row. Key_Return is the main key
            // and Key_Enter the one on the keypad, so the buttons are tried with both.
            QTest::keyClick(chooser.DBGrid1, Qt::Key_Escape);
            QTest::keyClick(&chooser, Qt::Key_Escape);
            QTest::keyClick(chooser.Button1, Qt::Key_Return);
            QTest::keyClick(chooser.Button2, Qt::Key_Enter);
            QTest::keyClick(chooser.DBGrid1, Qt::Key_X);
            return true;
        })
        .Then([&] {
            // Had one of the keys ended the chooser, this would fail, so the pick expected at the
            // end can only come from the line feed.
            EXPECT_TRUE(ChooserOpen());
            // A line feed (Ctrl+J) in the grid picks the row as a carriage return does.
            QTest::sendKeyEvent(QTest::Click, chooser.DBGrid1, Qt::Key_J, QStringLiteral("\n"), Qt::ControlModifier);
            return true;
        });
    EXPECT_EQ(Choose(script).datasetName, "Main Street");
}

TEST_F(ChooserTest, ClosingTheWindowRunsNoHandlerAndKeepsTheLastChoice)
{
    root.CreateList({{"Main Street", "c:\\medidata\\clinic"}, {"Harbor Clinic", "d:\\data\\harbor\\"}});
    UserScript first;
    first.Then([&] {
        if (!ChooserOpen()) return false;
        // Row 1 in name order is Main Street. Its data path comes back in capitals with the
        // dictionary's file name added.
        PickRow(chooser, 1, PickWay::OkButton);
        return true;
    });
    const ChosenPractice chosen = Choose(first);
    EXPECT_EQ(chosen.datasetName, "Main Street");
    EXPECT_EQ(chosen.dictionaryPath, "C:\\MEDIDATA\\CLINIC\\MWDDF.ADD");

    UserScript second;
    second.Then([&] {
        if (!ChooserOpen()) return false;
        // Makes Harbor Clinic the current row before closing, so an answer taken from the current
        // row would differ from the choice kept from the first round.
        ClickRow(chooser, 0);
        chooser.windowHandle()->close();  // as the title-bar button does
        return true;
    });
    const ChosenPractice again = Choose(second);
    EXPECT_EQ(again.datasetName, "Main Street");
    EXPECT_EQ(again.dictionaryPath, "C:\\MEDIDATA\\CLINIC\\MWDDF.ADD");
    // The list's connection has to be closed on this way out too, although no button was pressed.
    EXPECT_FALSE(chooser.DbConnectionRootDataPath.Connected());
}

}  // namespace
