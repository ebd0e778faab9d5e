#pragma once

#include <QColor>
#include <QImage>

/// The olive background of the status pictures, painted as the cell's background.
inline const QColor statusImageBackground(128, 128, 0);

/// 16 × 16: a document with a red cross, for an item the server's answer names.
QImage documentWithErrorImage();
/// 18 × 18: a document with a blue tick, for an item without errors.
QImage documentWithoutErrorImage();
