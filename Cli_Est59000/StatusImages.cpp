/*
 * Draws the two status pictures in memory. Both start from the same document shape, scaled to the
 * size asked for, and a second painter then lays the coloured mark over it.
 */
#include "Cli_Est59000/StatusImages.h"

#include <QPainter>
#include <QPolygon>

namespace {

// A sheet with its top right corner folded and a few text lines, in the 16-colour palette.
QImage document(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(statusImageBackground);
    QPainter painter(&image);
    // The sheet stops short of the right edge to leave room for the mark: at size 16 it spans x 2
    // to 11 and y 1 to 14.
    const int left = 2, top = 1, right = size - 5, bottom = size - 2, fold = 4;
    const QPolygon sheet(
        {{left, top}, {right - fold, top}, {right, top + fold}, {right, bottom}, {left, bottom}});
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawPolygon(sheet);
    painter.setPen(Qt::gray);
    // At size 16 this draws lines at y 6, 8, 10 and 12; size 18 adds one at 14.
    for (int y = top + 5; y < bottom - 1; y += 2)
        painter.drawLine(left + 2, y, right - 3, y);
    painter.setPen(Qt::black);
    painter.drawLine(right - fold, top, right - fold, top + fold);
    painter.drawLine(right - fold, top + fold, right, top + fold);
    return image;
}

} // namespace

QImage documentWithErrorImage()
{
    QImage image = document(16);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawLine(7, 8, 14, 15);
    painter.drawLine(14, 8, 7, 15);
    return image;
}

QImage documentWithoutErrorImage()
{
    QImage image = document(18);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::blue, 2));
    painter.drawLine(8, 12, 11, 15);
    painter.drawLine(11, 15, 17, 7);
    return image;
}
