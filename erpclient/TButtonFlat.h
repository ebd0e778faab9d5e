#pragma once

#include "platform/ui/ToolButton.h"

namespace erpclient {

/// Flat toolbar button of the suite's screens.
class TButtonFlat : public platform::ui::ToolButton {};

} // namespace erpclient
