#pragma once

#include "platform/ui/Application.h"

#include <functional>

namespace erpclient {

/// The session's slot for one message hook (routine and owning screen). It is the running
/// application's hook: while set, every key message goes to the routine before dispatch.
class MsgEventFormSlot {
public:
    using Routine = std::function<void(platform::ui::KeyMessage& message, bool& handled)>;

    void set(platform::ui::Form* owner, Routine routine);
    /// Removes both the routine and its screen.
    void clear();
    bool isSet() const;
    platform::ui::Form* owner() const;
};

} // namespace erpclient
