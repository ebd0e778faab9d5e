#pragma once

#include "platform/ui/DBDateEdit.h"

#include <QDateTime>

namespace erpclient {

/// Date input bound to a date-time field; the field takes the whole day.
class TDBDateEditPlus : public platform::ui::DBDateEdit {
public:
    QDate GetDate() const { return date(); }
    void SetDate(const QDate& value) { setDate(value); }
    void SetDate(const QDateTime& value) { setDate(value.date()); }
    /// Abandons with the date edit's message on a text that is no date; a blank text passes.
    void CheckValidDate() const { checkValidDate(); }
};

} // namespace erpclient
