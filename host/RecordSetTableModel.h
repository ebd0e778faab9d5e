#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace platform::data {
class RecordSet;
}

namespace host {

/// The rows of a record set with the given fields as columns (display texts), for the
/// pick-list and search dialogs.
class RecordSetTableModel : public QAbstractTableModel {
public:
    RecordSetTableModel(platform::data::RecordSet& rows, const QStringList& fieldNames,
                        QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    platform::data::RecordSet& rows_;
    QList<int> fields_;
};

} // namespace host
