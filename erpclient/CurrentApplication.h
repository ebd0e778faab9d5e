#pragma once

namespace platform::ui {
class Application;
}

namespace erpclient {

/// The application alive now, for routines that have no form at hand;
/// platform::Error when none runs.
platform::ui::Application& currentApplication();

} // namespace erpclient
