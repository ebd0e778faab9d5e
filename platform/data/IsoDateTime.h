#pragma once

#include <QDateTime>

namespace platform::data {

/// A packet's date-time text: ISO 8601 with optional milliseconds, or a bare date read as its
/// midnight. Invalid when it is neither.
inline QDateTime dateTimeFromIso(const QString& text)
{
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (moment.isValid())
        return moment;
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? day.startOfDay() : QDateTime();
}

} // namespace platform::data
