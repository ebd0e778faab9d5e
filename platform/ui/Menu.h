#pragma once

#include "Control.h"

namespace platform::ui {

class MenuItem;

/// A form's main menu; its items' shortcuts work anywhere in the form.
class Menu : public Control {
public:
    Menu() { setTabStop(false); }
    /// The available item of this menu whose shortcut matches, or nullptr.
    MenuItem* itemForShortcut(int key, ShiftState shift) const;
};

} // namespace platform::ui
