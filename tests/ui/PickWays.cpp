#include "tests/ui/PickWays.h"

#include "ui/TDataSource.h"
#include "ui/TDbGrid.h"

#include <QPushButton>
#include <QTest>

namespace {

QPoint RowCentre(TfrmChoosePractice& chooser, int row) {
    return chooser.DBGrid1->visualRect(chooser.DataSourceMWDBLIST->index(row, 0)).center();
}

}  // namespace

std::string Describe(PickWay way) {
    switch (way) {
    case PickWay::OkButton: return "Ok";
    case PickWay::DoubleClick: return "double-click";
    case PickWay::EnterKey: return "Enter";
    }
    return {};
}

void ClickRow(TfrmChoosePractice& chooser, int row) {
    QTest::mouseClick(chooser.DBGrid1->viewport(), Qt::LeftButton, {}, RowCentre(chooser, row));
}

void PickRow(TfrmChoosePractice& chooser, int row, PickWay way) {
    switch (way) {
    case PickWay::OkButton:
        ClickRow(chooser, row);
        QTest::mouseClick(chooser.Button1, Qt::LeftButton);
        break;
    case PickWay::DoubleClick:
        // A double-click begins with a plain click, which moves the current row.
        ClickRow(chooser, row);
        QTest::mouseDClick(chooser.DBGrid1->viewport(), Qt::LeftButton, {}, RowCentre(chooser, row));
        break;
    case PickWay::EnterKey:
        for (int i = 0; i < row; ++i)
            QTest::keyClick(chooser.DBGrid1, Qt::Key_Down);
        QTest::keyClick(chooser.DBGrid1, Qt::Key_Return);
        break;
    }
}
