#pragma once

#include "Control.h"

namespace platform::ui {

/// A container with a caption on its frame.
class GroupBox : public Control {
public:
    GroupBox() { setTabStop(false); }
};

} // namespace platform::ui
