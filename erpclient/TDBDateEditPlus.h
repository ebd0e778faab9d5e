#pragma once

#include "erpclient/DateEditPlus.h"
#include "platform/ui/DBDateEdit.h"

namespace erpclient {

/// Date input bound to a date-time field; the field takes the whole day.
class TDBDateEditPlus : public DateEditPlus<platform::ui::DBDateEdit> {};

} // namespace erpclient
