#pragma once

#include "Control.h"

namespace platform::ui {

/// A key with modifiers that runs a menu command ("Ctrl+L").
struct Shortcut {
    int key = 0;
    ShiftState shift;

    /// "Ctrl+L", "Shift+Ctrl+E", "F3"; an empty text gives no shortcut.
    static Shortcut fromText(const QString& text);
    bool isEmpty() const { return key == 0; }
    bool matches(int pressed, ShiftState state) const
    {
        return key != 0 && key == pressed && shift == state;
    }
};

/// A command of a menu or popup menu; its children are a submenu. The caption may hold "&"
/// before the accelerator letter ("&Filtrar").
class MenuItem : public Control {
public:
    MenuItem() { setTabStop(false); }
    const Shortcut& shortcut() const { return shortcut_; }
    void setShortcut(const QString& text) { shortcut_ = Shortcut::fromText(text); }
    bool checked() const { return checked_; }
    void setChecked(bool checked);
    /// Enabled and visible, with every parent item enabled.
    bool available() const;

private:
    Shortcut shortcut_;
    bool checked_ = false;
};

} // namespace platform::ui
