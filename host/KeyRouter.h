#pragma once

#include "host/KeyTranslation.h"

#include <functional>

namespace platform::ui {
class Application;
class Control;
} // namespace platform::ui

namespace host {

/// What the model made of one key.
struct KeyOutcome {
    /// The control whose key-down ran with a key left (nullptr: the hook, a menu shortcut or
    /// nothing took it before).
    platform::ui::Control* keyDownReceiver = nullptr;
    int key = 0; ///< the key after the hook and key-down handlers
    /// The control whose key-press ran with a character left (nullptr: none reached it).
    platform::ui::Control* pressReceiver = nullptr;
    QChar ch;    ///< the character after the key-press handler
};

/// Runs a key through the model's key path (message hook, menu shortcuts, key-down, default
/// action, key-press) as one event of the application, the way a widget needs it: an edit's
/// own insertion is left out, because the widget inserts the character itself; a grid's and
/// every other control's default reactions run as usual.
class KeyRouter {
public:
    /// `formAlive` tells, once the event is over, whether the active form still exists.
    static KeyOutcome route(platform::ui::Application& application, const VirtualKey& key,
                            const std::function<bool()>& formAlive);
};

} // namespace host
