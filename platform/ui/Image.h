#pragma once

#include "Control.h"

#include <QColor>
#include <QImage>

namespace platform::ui {

/// A picture holder; also used hidden, only to carry a bitmap for a grid's drawing handler.
class Image : public Control {
public:
    Image() { setTabStop(false); }
    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture);
    /// Pixels of this colour are painted as the background (invalid colour: none).
    QColor transparentColor;

private:
    QImage picture_;
};

} // namespace platform::ui
