#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

namespace platform::ui {

/// How the renderer paints one grid cell; a drawing handler may replace the default text
/// with a picture.
struct CellDrawing {
    QRect rect;                 ///< the cell, as the renderer lays it out
    bool defaultDrawing = true; ///< paint the field's display text
    QImage image;               ///< painted when not null
    QRect imageRect;            ///< where the image goes, inside the cell
    QColor transparentColor;    ///< pixels of this colour take the cell's background
};

} // namespace platform::ui
