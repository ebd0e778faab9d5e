#pragma once

#include <QAbstractTableModel>

namespace platform::ui {
class DBGrid;
}

namespace host {

/// A DBGrid's rows and columns for a QTableView: the record set's display texts, and in the
/// current cell the text the user is typing. The view is told to reload on every data change.
class GridTableModel : public QAbstractTableModel {
public:
    explicit GridTableModel(platform::ui::DBGrid& grid, QObject* parent = nullptr);

    /// The grid's record set moved, changed its rows or its state.
    void reload();
    /// The text typed into the current cell changed.
    void currentCellChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    platform::ui::DBGrid& grid_;
};

} // namespace host
