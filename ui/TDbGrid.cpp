#include "ui/TDbGrid.h"

#include "ui/TDataSource.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>

TDbGrid::TDbGrid(QWidget* parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);  // Tab moves on to the buttons
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    // Titles stand at the left of their column, where a wide column still shows them.
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QHeaderView* indicator = verticalHeader();
    indicator->setSectionsClickable(false);
    indicator->setHighlightSections(false);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(fontMetrics().height() + 4);
    indicator->setDefaultAlignment(Qt::AlignCenter);
    indicator->setFixedWidth(fontMetrics().height() + 2);
    // The title row and the indicator column answer the mouse as the rows do.
    horizontalHeader()->viewport()->installEventFilter(this);
    indicator->viewport()->installEventFilter(this);
}

void TDbGrid::SetDataSource(TDataSource* dataSource)
{
    FDataSource = dataSource;
    setModel(dataSource);
    connect(dataSource, &QAbstractItemModel::modelReset, this, &TDbGrid::DataReset);
    DataReset();
}

void TDbGrid::DataReset()
{
    for (int column = 0; column < FDataSource->columnCount(); ++column) setColumnWidth(column, ColumnWidth(column));
    if (FDataSource->rowCount() > 0) setCurrentIndex(FDataSource->index(0, 0));
}

int TDbGrid::ColumnWidth(int column) const
{
    const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int declared = fontMetrics().averageCharWidth() * FDataSource->DisplayWidth(column) + padding;
    const QString title = FDataSource->headerData(column, Qt::Horizontal).toString();
    const int titleWidth = horizontalHeader()->fontMetrics().horizontalAdvance(title) +
                           2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + padding;
    return std::max(declared, titleWidth);
}

void TDbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (FDataSource && current.isValid()) FDataSource->SetCurrentRow(current.row());
}

void TDbGrid::mouseDoubleClickEvent(QMouseEvent*)
{
    // A double-click on the rows or below them; the click before it marked the row.
    DblClick();
}

bool TDbGrid::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if (watched == verticalHeader()->viewport() && (press || doubleClick))
        return IndicatorMouseEvent(static_cast<const QMouseEvent&>(*event));
    if (watched == horizontalHeader()->viewport() && doubleClick) {
        DblClick();
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

// A click on a row's indicator marks the row and gives the grid the focus, as
// a click on the row does; a double-click there then picks it.
bool TDbGrid::IndicatorMouseEvent(const QMouseEvent& event)
{
    const int row = verticalHeader()->logicalIndexAt(event.position().toPoint());
    if (row >= 0) {
        MarkRow(row);
        setFocus(Qt::MouseFocusReason);
    }
    if (event.type() == QEvent::MouseButtonDblClick) DblClick();
    return true;
}

void TDbGrid::MarkRow(int row)
{
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model()->index(row, column));
}

void TDbGrid::DblClick() noexcept
{
    if (OnDblClick) OnDblClick();
}
