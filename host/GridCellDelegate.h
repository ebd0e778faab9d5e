#pragma once

#include <QStyledItemDelegate>

namespace platform::ui {
class DBGrid;
}

namespace host {

/// Paints a grid cell as the screen's drawing handler says: its text, or a picture (the
/// status column's two images).
class GridCellDelegate : public QStyledItemDelegate {
public:
    GridCellDelegate(platform::ui::DBGrid& grid, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    platform::ui::DBGrid& grid_;
};

} // namespace host
