#include "erpclient/ShowAvi.h"

#include "erpclient/CurrentApplication.h"
#include "platform/ui/Application.h"

namespace erpclient {

void ActiveShowAvi(platform::ui::Form*, int, const QString& text)
{
    currentApplication().backend().showBusy(text);
}

void DeactiveShowAvi()
{
    // also runs from destructors while an error unwinds: never throws
    if (platform::ui::Application* application = platform::ui::Application::instance())
        application->backend().hideBusy();
}

BusyNotice::BusyNotice(platform::ui::Form* form, int kind, const QString& text)
{
    ActiveShowAvi(form, kind, text);
}

BusyNotice::~BusyNotice()
{
    DeactiveShowAvi();
}

} // namespace erpclient
