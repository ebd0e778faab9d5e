#pragma once

#include "platform/ui/Keys.h"

#include <QChar>
#include <optional>

class QKeyEvent;

namespace host {

/// A Qt key press as the screen model sees it: a virtual-key code, the modifiers held and the
/// character typed (null when the key types none).
struct VirtualKey {
    int key = 0;
    platform::ui::ShiftState shift;
    QChar ch;
};

/// The virtual key of a Qt key press; nothing for keys the model does not know (a modifier
/// pressed alone, media keys).
std::optional<VirtualKey> virtualKeyOf(const QKeyEvent& event);

} // namespace host
