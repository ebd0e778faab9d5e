#pragma once

#include <QChar>

namespace platform::ui {

class Control;

/// What the model made of a key routed for a renderer (Application::routeKey): the renderer's
/// widget does what is left, and for a text input inserts the character itself.
struct KeyOutcome {
    /// The control whose key-down the key reached; nullptr when the message hook or a menu
    /// shortcut took it, or no form is active.
    Control* receiver = nullptr;
    /// The key as the key-down handler left it; 0 when it discarded the key or a handler
    /// ended the event with an error.
    int key = 0;
    /// The model carried the key out (focus walk, a grid's own key); the widget must not.
    bool carriedOut = false;
    /// The character as the key-press handler left it; null when the key types none or it was
    /// discarded.
    QChar ch;
    /// The receiver is a text input: its widget inserts `ch` itself; the model left its own
    /// insertion out and takes the widget's text afterwards (Edit::setUserText).
    bool widgetInserts = false;

    /// The widget may react to the key at all.
    bool reachesWidget() const { return receiver && key != 0 && !carriedOut; }
};

} // namespace platform::ui
