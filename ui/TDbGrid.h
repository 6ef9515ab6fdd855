// A read-only data grid: every column of its data source in result order,
// titled with the column names and as wide as the declared width in
// characters (at least as wide as the title), one row per record, a row
// indicator at the left, and the current row marked. The current row starts
// on the first record and follows clicks and arrow keys.
#pragma once

#include <QTableView>

class TDataSource;

class TDbGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDbGrid(QWidget* parent);

    void SetDataSource(TDataSource* dataSource);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void DataReset();
    int ColumnWidth(int column) const;

    TDataSource* FDataSource = nullptr;
};
