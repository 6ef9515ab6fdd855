/*
 * Turns a way of picking and a row number into simulated mouse and key input on the chooser's
 * grid, its headers and its Ok button. The centre helpers compute a point in the coordinates of
 * one particular viewport, and the click must go to that same viewport. Clicks name their row by
 * position, but the arrow keys count from the current row, so the keyboard ways reach the
 * requested row only when the first row is current at the start. Input is delivered synchronously,
 * so handlers run before a call returns.
 */
#include "tests/ui/PickWays.h"

#include "ui/TDataSource.h"
#include "ui/TDbGrid.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTest>

namespace {

// The first column's cell stands for the whole row. The row must be scrolled into view, or the
// point falls outside the viewport.
QPoint RowCentre(TfrmChoosePractice& chooser, int row)
{
    return chooser.DBGrid1->visualRect(chooser.DataSourceMWDBLIST->index(row, 0)).center();
}

// Takes scrolling into account through the section's viewport position. An indicator 12 wide with
// the row at 40 and 20 high gives (6, 50).
QPoint IndicatorCentre(TfrmChoosePractice& chooser, int row)
{
    const QHeaderView& indicator = *chooser.DBGrid1->verticalHeader();
    return {indicator.width() / 2, indicator.sectionViewportPosition(row) + indicator.sectionSize(row) / 2};
}

QPoint TitleCentre(TfrmChoosePractice& chooser)
{
    const QHeaderView& titles = *chooser.DBGrid1->horizontalHeader();
    return {titles.sectionViewportPosition(0) + titles.sectionSize(0) / 2, titles.height() / 2};
}

// Sends one key press per row, so row 0 sends none and leaves the current row as it is.
void MoveDown(TfrmChoosePractice& chooser, int row)
{
    for (int i = 0; i < row; ++i) QTest::keyClick(chooser.DBGrid1, Qt::Key_Down);
}

}  // namespace

std::string Describe(PickWay way)
{
    // Without a default label, a compiler can warn when a new way has no text here.
    switch (way) {
    case PickWay::OkButton: return "Ok";
    case PickWay::DoubleClick: return "double-click";
    case PickWay::EnterKey: return "Enter";
    case PickWay::IndicatorAndOk: return "indicator, then Ok";
    case PickWay::IndicatorDoubleClick: return "double-click on the indicator";
    case PickWay::TitleDoubleClick: return "double-click on the title row";
    }
    // Reached only by a value outside the enumerators.
    return {};
}

void ClickRow(TfrmChoosePractice& chooser, int row)
{
    QTest::mouseClick(chooser.DBGrid1->viewport(), Qt::LeftButton, {}, RowCentre(chooser, row));
}

void ClickIndicator(TfrmChoosePractice& chooser, int row)
{
    QTest::mouseClick(chooser.DBGrid1->verticalHeader()->viewport(), Qt::LeftButton, {}, IndicatorCentre(chooser, row));
}

void ClickTitle(TfrmChoosePractice& chooser)
{
    QTest::mouseClick(chooser.DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {}, TitleCentre(chooser));
}

void DoubleClickTitle(TfrmChoosePractice& chooser)
{
    // A double-click begins with a plain click.
    ClickTitle(chooser);
    QTest::mouseDClick(chooser.DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {}, TitleCentre(chooser));
}

void PickRow(TfrmChoosePractice& chooser, int row, PickWay way)
{
    switch (way) {
    case PickWay::OkButton:
        ClickRow(chooser, row);
        // The Ok click carries no grid position, so the row has to be made current before it.
        QTest::mouseClick(chooser.Button1, Qt::LeftButton);
        break;
    case PickWay::DoubleClick:
        // A double-click begins with a plain click, which moves the current row.
        ClickRow(chooser, row);
        QTest::mouseDClick(chooser.DBGrid1->viewport(), Qt::LeftButton, {}, RowCentre(chooser, row));
        break;
    case PickWay::EnterKey:
        // Row 2 takes two Down presses before Enter.
        MoveDown(chooser, row);
        QTest::keyClick(chooser.DBGrid1, Qt::Key_Return);
        break;
    case PickWay::IndicatorAndOk:
        ClickIndicator(chooser, row);
        QTest::mouseClick(chooser.Button1, Qt::LeftButton);
        break;
    case PickWay::IndicatorDoubleClick:
        ClickIndicator(chooser, row);
        QTest::mouseDClick(chooser.DBGrid1->verticalHeader()->viewport(), Qt::LeftButton, {},
                           IndicatorCentre(chooser, row));
        break;
    case PickWay::TitleDoubleClick:
        // The title row belongs to no practice, so the arrow keys must settle the current row
        // first.
        MoveDown(chooser, row);
        DoubleClickTitle(chooser);
        break;
    }
}
