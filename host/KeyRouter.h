#pragma once

#include "host/KeyTranslation.h"
#include "platform/ui/KeyOutcome.h"

class QObject;
class QWidget;

namespace host {

/// The widget's share of a desktop key press once the model has run it
/// (Application::routeKey): the widget may carry out only the very key the user pressed, and
/// only what the model left of it; a character the model put in place of the typed one is
/// inserted here.
class KeyRouter {
public:
    /// `widget` shows the control that received the key; `watched` is the widget the event
    /// arrived at. True when the event is used up, false when the widget is to handle it.
    static bool deliver(const platform::ui::KeyOutcome& outcome, const VirtualKey& pressed,
                        QWidget* widget, const QObject* watched);
};

} // namespace host
