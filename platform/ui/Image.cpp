/*
 * Stores the new picture before notifying, so listeners read the new one.
 */
#include "Image.h"

namespace platform::ui {

void Image::setPicture(const QImage& picture)
{
    picture_ = picture;
    notify(ControlChange::Picture);
}

} // namespace platform::ui
