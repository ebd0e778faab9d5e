// A stand-in module for the loader: its IniProc opens the sample screen once and shows it.
#include "SampleForm.h"
#include "erpclient/CurrentApplication.h"

namespace {
SampleForm* screen = nullptr;
}

extern "C" __attribute__((visibility("default"))) void IniProc()
{
    platform::ui::Application& app = erpclient::currentApplication();
    if (!screen) {
        screen = &app.createForm<SampleForm>();
        screen->onClose = [](platform::ui::CloseAction& action) {
            action = platform::ui::CloseAction::Free;
            screen = nullptr;
        };
    }
    app.show(*screen);
}
