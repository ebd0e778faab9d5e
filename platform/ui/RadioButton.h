#pragma once

#include "Control.h"

namespace platform::ui {

/// One choice among the radio buttons of the same container; clicking checks it.
class RadioButton : public Control {
public:
    bool checked() const { return checked_; }
    /// Checking unchecks the other radio buttons of the container; onClick runs on a change.
    void setChecked(bool checked);

    bool focusable() const override { return true; }
    void clickDefault() override;

private:
    bool checked_ = false;
};

} // namespace platform::ui
