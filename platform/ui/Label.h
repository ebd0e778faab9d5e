#pragma once

#include "Control.h"

namespace platform::ui {

/// A caption beside an input; never takes the focus.
class Label : public Control {
public:
    Label() { setTabStop(false); }
};

} // namespace platform::ui
