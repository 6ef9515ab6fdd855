// A data source: presents the result of a query to a grid, row by row and
// column by column, and keeps the query's current row in step with the row
// the grid has marked.
#pragma once

#include <QAbstractTableModel>

class TDbQuery;

class TDataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    TDataSource(TDbQuery& dataSet, QObject* parent);

    // Call after the query was opened or closed: the grid reads it afresh.
    void Refresh();

    // The row the grid has marked becomes the query's current row.
    void SetCurrentRow(int row);
    int CurrentRow() const;
    // The column's declared width in characters, 0 when it has none.
    int DisplayWidth(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    TDbQuery& FDataSet;
};
