#pragma once

#include "Control.h"

namespace platform::ui {

/// A menu that opens at a point when asked (from code, or a right click on its control).
class PopupMenu : public Control {
public:
    PopupMenu() { setTabStop(false); }
    /// Opens at a point of the form; the command the user chooses runs before this returns.
    void popup(const QPoint& formPoint);
    std::function<void()> onPopup;
};

} // namespace platform::ui
