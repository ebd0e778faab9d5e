#pragma once

#include "erpclient/DateEditPlus.h"
#include "platform/ui/DateEdit.h"

namespace erpclient {

/// Date input (dd/mm/yyyy) of the suite's screens.
class TDateEditPlus : public DateEditPlus<platform::ui::DateEdit> {};

} // namespace erpclient
