#pragma once

#include "Control.h"

namespace platform::ui {

/// A flat toolbar button: clicked, never focused. Its caption may be empty (icon only).
class ToolButton : public Control {
public:
    ToolButton() { setTabStop(false); }
    QString iconName; ///< which icon the renderer paints
};

} // namespace platform::ui
