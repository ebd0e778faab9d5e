#pragma once

#include <QStringList>

namespace platform::data {
class RecordSet;
}

namespace erpclient {

/// Names of the fields a list shows: the visible ones, in their order.
QStringList visibleFields(platform::data::RecordSet& rows);

} // namespace erpclient
