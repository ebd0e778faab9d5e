#pragma once

#include "Control.h"

namespace platform::ui {

/// A plain container; its enter and exit handlers run as the focus comes in and goes out.
class Panel : public Control {
public:
    Panel() { setTabStop(false); }
};

} // namespace platform::ui
