/*
 * Paints a cell in one of two ways, as the grid's drawCell decides for its row and column. Default
 * drawing, or a null image, goes to Qt's own item painting; otherwise the styled background is
 * drawn without text and the picture on top of it.
 */
#include "host/GridCellDelegate.h"

#include "platform/ui/DBGrid.h"

#include <QApplication>
#include <QPainter>

namespace host {

namespace {

QPixmap withTransparency(const QImage& image, const QColor& transparent)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    // An invalid colour leaves the picture as it is; with a valid one, pixels of exactly that
    // colour become transparent.
    if (transparent.isValid())
        pixmap.setMask(pixmap.createMaskFromColor(transparent, Qt::MaskInColor));
    return pixmap;
}

} // namespace

GridCellDelegate::GridCellDelegate(platform::ui::DBGrid& grid, QObject* parent)
    : QStyledItemDelegate(parent), grid_(grid)
{}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const platform::ui::CellDrawing drawing =
        grid_.drawCell(index.row(), index.column(), option.rect);
    if (drawing.defaultDrawing || drawing.image.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // initStyleOption loads the model's text into the option, so the text is cleared after it;
    // before it, the text would come back under the picture.
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    // the handler places the picture in the cell it was given; elsewhere it is centred
    QRect target = drawing.imageRect;
    if (!target.isValid() || !option.rect.contains(target)) {
        // drawPixmap scales to the target, so a 40 by 16 picture in a 30 by 20 cell is squeezed to
        // 30 by 16, while a smaller one keeps its size.
        target = QRect(QPoint(), drawing.image.size().boundedTo(option.rect.size()));
        target.moveCenter(option.rect.center());
    }
    painter->drawPixmap(target, withTransparency(drawing.image, drawing.transparentColor));
}

} // namespace host
