#pragma once

#include <QDateTime>
#include <QVariant>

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

/// A call's date value: a QDateTime for ISO 8601 text with a time, a QDate for a bare date;
/// invalid when the text is neither.
inline QVariant wireDateFromIso(const QString& text)
{
    if (text.contains(QLatin1Char('T'))) {
        const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
        return moment.isValid() ? QVariant(moment) : QVariant();
    }
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? QVariant(day) : QVariant();
}

} // namespace platform::data
