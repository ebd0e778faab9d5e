/*
 * Forwards to the message hook kept by the running application. The slot has no data of its own,
 * so every instance sees the same hook, and copying one copies no routine. Setting needs a running
 * application and raises platform::Error without one, while the other calls then do nothing or
 * report an empty slot.
 */
#include "erpclient/MsgEventFormSlot.h"

#include "erpclient/CurrentApplication.h"

namespace erpclient {

void MsgEventFormSlot::set(platform::ui::Form* owner, Routine routine)
{
    currentApplication().setMessageHook(owner, std::move(routine));
}

void MsgEventFormSlot::clear()
{
    if (platform::ui::Application* application = platform::ui::Application::instance())
        application->clearMessageHook();
}

bool MsgEventFormSlot::isSet() const
{
    const platform::ui::Application* application = platform::ui::Application::instance();
    return application && bool(application->messageHook().routine);
}

platform::ui::Form* MsgEventFormSlot::owner() const
{
    const platform::ui::Application* application = platform::ui::Application::instance();
    return application ? application->messageHook().owner : nullptr;
}

} // namespace erpclient
