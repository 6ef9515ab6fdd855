/*
 * Holds no rows itself: counts, cells and titles come from the query whenever a view asks. A
 * closed query shows as an empty table. The current row lives in the query too, so moving it only
 * needs two markers redrawn.
 */
#include "ui/TDataSource.h"

#include "db/TDbQuery.h"

#include <QString>

namespace {
// The row indicator: a marker against the current row.
const char16_t kCurrentRowMarker[] = u"\u25B6";
}  // namespace

TDataSource::TDataSource(TDbQuery& dataSet, QObject* parent) : QAbstractTableModel(parent), FDataSet(dataSet) {}

void TDataSource::Refresh()
{
    // The query has already changed; the empty pair makes views drop old indexes, and TDbGrid
    // marks row 0 if there is one.
    beginResetModel();
    endResetModel();
}

void TDataSource::SetCurrentRow(int row)
{
    // With 5 records, rows 0 to 4 pass; the row already current is dropped without signals.
    if (!FDataSet.Active() || row < 0 || row >= FDataSet.RecordCount() || row == FDataSet.RecNo()) return;
    // Taken before the move, or the old row would keep its marker.
    const int previous = FDataSet.RecNo();
    FDataSet.SetRecNo(row);
    emit headerDataChanged(Qt::Vertical, previous, previous);
    emit headerDataChanged(Qt::Vertical, row, row);
}

int TDataSource::CurrentRow() const { return FDataSet.Active() ? FDataSet.RecNo() : 0; }

int TDataSource::DisplayWidth(int column) const { return FDataSet.FieldDisplayWidth(column); }

int TDataSource::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, which has no child rows.
    return parent.isValid() || !FDataSet.Active() ? 0 : FDataSet.RecordCount();
}

int TDataSource::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !FDataSet.Active() ? 0 : FDataSet.FieldCount();
}

QVariant TDataSource::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !FDataSet.Active()) return {};
    return QString::fromStdString(FDataSet.CellAsText(index.row(), index.column()));
}

QVariant TDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !FDataSet.Active()) return {};
    if (orientation == Qt::Horizontal) return QString::fromStdString(FDataSet.FieldName(section));
    return section == FDataSet.RecNo() ? QString::fromUtf16(kCurrentRowMarker) : QString();
}

Qt::ItemFlags TDataSource::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
