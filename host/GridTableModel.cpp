/*
 * Serves a Qt view straight from the grid: the model stores no cells, and counts, texts and titles
 * are read from the grid on each request. Changes therefore reach the view through two signals, a
 * full reset from reload and a one-cell dataChanged from currentCellChanged. Both rely on the grid
 * already holding its new state when they are called.
 */
#include "host/GridTableModel.h"

#include "platform/data/Field.h"
#include "platform/data/RecordSet.h"
#include "platform/ui/DBGrid.h"

namespace host {

GridTableModel::GridTableModel(platform::ui::DBGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid)
{}

void GridTableModel::reload()
{
    // There is nothing to rebuild between the two calls; the reset makes attached views ask for
    // counts and contents again.
    beginResetModel();
    endResetModel();
}

void GridTableModel::currentCellChanged()
{
    // index() gives an invalid index for a row or column out of range, so without a current cell
    // no signal is sent.
    const QModelIndex cell = index(grid_.currentRow(), grid_.selectedIndex());
    if (cell.isValid())
        Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
}

int GridTableModel::rowCount(const QModelIndex& parent) const
{
    // Cells of a table have no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : grid_.rowCount();
}

int GridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_.columnCount();
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        // The current cell shows its text by field name, others the display text of their row and
        // column.
        if (index.row() == grid_.currentRow() && index.column() == grid_.selectedIndex())
            return grid_.cellText(grid_.columns().at(index.column()).fieldName);
        return grid_.displayText(index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        platform::data::Field* field = nullptr;
        // Without a data source, record set or matching field, the pointer stays null and the cell
        // keeps the view's default alignment.
        if (auto* source = grid_.dataSource(); source && source->dataSet())
            field = source->dataSet()->findField(grid_.columns().at(index.column()).fieldName);
        if (field && field->type() == platform::data::FieldType::Float)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The section is checked first because the view may still ask for a column the grid no longer
    // has.
    if (orientation == Qt::Horizontal)
        return section < grid_.columnCount() ? grid_.columnTitle(section) : QVariant();
    return QVariant();
}

} // namespace host
