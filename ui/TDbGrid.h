// A read-only data grid: every column of its data source in result order,
// titled with the column names and as wide as the declared width in
// characters (at least as wide as the title), one row per record, a row
// indicator at the left, and the current row marked. The current row starts
// on the first record and follows clicks and arrow keys; a click on a row's
// indicator marks that row as a click on the row does. A double-click
// anywhere on the grid (a row, below the rows, the title row, the indicator
// column) calls OnDblClick; on a row's indicator it marks that row first.
#pragma once

#include <QTableView>

#include <functional>

class TDataSource;

class TDbGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDbGrid(QWidget* parent);

    void SetDataSource(TDataSource* dataSource);

    // Called on a double-click, from inside the event's handling, so it must
    // not throw: it reports its own errors (ui/HandlerErrors.h).
    std::function<void()> OnDblClick;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DataReset();
    int ColumnWidth(int column) const;
    bool IndicatorMouseEvent(const QMouseEvent& event);
    void MarkRow(int row);
    void DblClick() noexcept;

    TDataSource* FDataSource = nullptr;
};
