#pragma once

#include "platform/ui/DateEdit.h"

#include <QDateTime>

namespace erpclient {

/// Date input (dd/mm/yyyy) of the suite's screens.
class TDateEditPlus : public platform::ui::DateEdit {
public:
    /// The date typed; an invalid QDate when blank.
    QDate GetDate() const { return date(); }
    void SetDate(const QDate& value) { setDate(value); }
    /// Takes the whole day of a date-time.
    void SetDate(const QDateTime& value) { setDate(value.date()); }
    /// Abandons with the date edit's message ("Data inválida: ...") on a text that is no date;
    /// a blank text passes.
    void CheckValidDate() const { checkValidDate(); }
};

} // namespace erpclient
