/*
 * Turns the application pointer, which may be null, into a reference, so callers such as MensErro
 * need no check; with nothing running they get platform::Error instead.
 */
#include "erpclient/CurrentApplication.h"

#include "platform/data/Abort.h"
#include "platform/ui/Application.h"

namespace erpclient {

platform::ui::Application& currentApplication()
{
    platform::ui::Application* application = platform::ui::Application::instance();
    if (!application)
        throw platform::Error(
            QStringLiteral("Nenhuma aplicação em execução para mostrar mensagens."));
    return *application;
}

} // namespace erpclient
