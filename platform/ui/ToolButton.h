#pragma once

#include "Control.h"

namespace platform::ui {

/// A flat toolbar button: clicked, not focused unless it is a dialog's button that the
/// keyboard reaches. Its caption may be empty (icon only).
class ToolButton : public Control {
public:
    ToolButton() { setTabStop(false); }
    QString iconName; ///< which icon the renderer paints

    /// Makes it a tab stop that takes the focus (a dialog's confirm and cancel).
    void setTakesFocus(bool takes)
    {
        takesFocus_ = takes;
        setTabStop(takes);
    }
    bool focusable() const override { return takesFocus_; }
    /// A click leaves the focus where it is: cancelling runs no checks of the input left.
    bool focusedByClick() const override { return false; }

private:
    bool takesFocus_ = false;
};

} // namespace platform::ui
