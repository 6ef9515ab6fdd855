/*
 * Builds the main window by itself and checks the state its constructor leaves behind: texts,
 * enabled controls, layout, tab order and size. Each test makes its own form, so no state passes
 * between them. Geometry is read straight after construction, with no event loop run in between,
 * so the layout has to be settled by then. Positions are mostly compared with one another instead
 * of with fixed coordinates, which leaves room for differing font sizes.
 */
#include "tests/ui/QStringPrinter.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Relative to the widget's parent, so two results compare only for widgets that share one.
int CentreY(const QWidget& widget) { return widget.geometry().center().y(); }

TEST(MainWindow, StartsWithItsDesignCaptionOptionsLinesAndButtons)
{
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), "Tolvane");
    const struct {
        QCheckBox* box;
        const char* caption;
    } options[] = {
        {form.CheckBox1, "Search for Cases"},           {form.CheckBox2, "Search for Charts"},
        {form.CheckBox3, "Search for Procedure Codes"}, {form.CheckBox4, "Search for Diagnosis Codes"},
        {form.CheckBox5, "Search for Claims"},          {form.CheckBox6, "Search for Insurance"},
        {form.CheckBox7, "Search for Providers"},
    };
    for (const auto& option : options) {
        EXPECT_EQ(option.box->text(), option.caption);
        EXPECT_FALSE(option.box->isChecked()) << option.caption;
        // The comparison is false for CheckBox4 alone, so that option must start disabled and the
        // others enabled.
        EXPECT_EQ(option.box->isEnabled(), option.box != form.CheckBox4) << option.caption;
    }
    for (QLabel* line : {form.Label1, form.Label2, form.Label3, form.Label4, form.Label5, form.Label6, form.Label7})
        EXPECT_EQ(line->text(), "__");
    EXPECT_EQ(form.Button1->text(), "&Fix");
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_EQ(form.Button2->text(), "E&xit");
    EXPECT_TRUE(form.Button2->isEnabled());
    EXPECT_EQ(form.datapath.UserName(), "user");
}

TEST(MainWindow, KeepsTheDesignedRowsOrderAndTabOrder)
{
    TForm1 form;
    // Each status line stands level with its row's option; the cases count
    // stands on the third row and the procedure-code count on the fourth.
    const struct {
        QLabel* line;
        QCheckBox* row;
    } rows[] = {
        {form.Label1, form.CheckBox1}, {form.Label4, form.CheckBox2}, {form.Label2, form.CheckBox3},
        {form.Label3, form.CheckBox4}, {form.Label5, form.CheckBox5}, {form.Label6, form.CheckBox6},
        {form.Label7, form.CheckBox7},
    };
    const int halfRow = (CentreY(*form.CheckBox2) - CentreY(*form.CheckBox1)) / 2;
    // Below any valid top, so that the first row may sit at 0.
    int previousTop = -1;
    for (const auto& r : rows) {
        EXPECT_LT(std::abs(CentreY(*r.line) - CentreY(*r.row)), halfRow)
            << "line level with " << r.row->text().toStdString();
        EXPECT_GT(r.row->y(), previousTop);
        // The right side is the check box's last pixel column: at x 20 and width 100 that is 119,
        // so the line may start at 120 at the earliest.
        EXPECT_GT(r.line->x(), r.row->x() + r.row->width() - 1);
        previousTop = r.row->y();
    }
    for (QPushButton* button : {form.Button1, form.Button2})
        EXPECT_GT(button->y(), form.CheckBox7->geometry().bottom());
    // Exit stands to the left although Fix comes first in the tab order.
    EXPECT_LT(form.Button2->x(), form.Button1->x());

    const QWidget* tabOrder[] = {form.Button1,   form.Button2,   form.CheckBox1, form.CheckBox2, form.CheckBox3,
                                 form.CheckBox4, form.CheckBox5, form.CheckBox6, form.CheckBox7};
    // The focus chain also holds widgets that take no focus, so one slipped in between two stops
    // fails here.
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        EXPECT_EQ(tabOrder[i]->nextInFocusChain(), tabOrder[i + 1]) << "after tab stop " << i;
}

TEST(MainWindow, HasAFixedSizeCentredOnTheScreen)
{
    TForm1 form;
    // Equal limits are what keep the user from resizing the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_GE(form.width(), 541);
    EXPECT_GE(form.height(), 209);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The distance is the sum of both axes, so being one pixel off on each, as rounding can cause,
    // still passes.
    EXPECT_LE((form.geometry().center() - screenCentre).manhattanLength(), 2);
}

}  // namespace
