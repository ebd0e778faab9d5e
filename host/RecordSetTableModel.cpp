/*
 * Lets a Qt table view read a record set in place. Row numbers go to the record set unchanged,
 * while column numbers are translated through fields_, the field indexes found once in the
 * constructor. The rows are held by reference, so the record set must outlive the model.
 */
#include "host/RecordSetTableModel.h"

#include "platform/data/RecordSet.h"
#include "platform/ui/CellText.h"

namespace host {

RecordSetTableModel::RecordSetTableModel(platform::data::RecordSet& rows,
                                         const QStringList& fieldNames, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows)
{
    // Names the record set does not have are skipped and later columns move up: for A, X, B
    // without a field X, column 1 is B.
    for (const QString& name : fieldNames)
        if (platform::data::Field* field = rows.findField(name))
            fields_.append(field->index());
}

int RecordSetTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no rows below a row, hence 0 for a valid parent.
    return parent.isValid() || !rows_.active() ? 0 : rows_.recordCount();
}

int RecordSetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(fields_.size());
}

QVariant RecordSetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int field = fields_.at(index.column());
    if (role == Qt::DisplayRole)
        return platform::ui::cellText(rows_.field(field).def(),
                                      rows_.displayTextAt(index.row(), field));
    if (role == Qt::TextAlignmentRole &&
        rows_.field(field).type() == platform::data::FieldType::Float)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant RecordSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    const platform::data::FieldDef& def = rows_.field(fields_.at(section)).def();
    return def.label.isEmpty() ? def.name : def.label;
}

} // namespace host
