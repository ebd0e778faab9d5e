#pragma once

#include <QDateTime>

namespace erpclient {

/// The suite's date-input calls over a platform date input (plain or bound to a field).
template <class DateInput> class DateEditPlus : public DateInput {
public:
    /// The date typed; an invalid QDate when blank.
    QDate GetDate() const { return this->date(); }
    void SetDate(const QDate& value) { this->setDate(value); }
    /// Takes the whole day of a date-time.
    void SetDate(const QDateTime& value) { this->setDate(value.date()); }
    /// Abandons with the date edit's message ("Data inválida: ...") on a text that is no date;
    /// a blank text passes.
    void CheckValidDate() const { this->checkValidDate(); }
};

} // namespace erpclient
