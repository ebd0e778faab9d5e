#pragma once

#include <QDate>
#include <QString>

namespace platform::ui {

/// Dates as the user types them: dd/mm/yyyy.
namespace DateText {
inline constexpr const char* mask = "99/99/9999;1; ";
/// True for a text with no digit in it (an empty date).
bool isBlank(const QString& text);
/// The date of a dd/mm/yyyy text; an invalid QDate for a blank or impossible one.
QDate parse(const QString& text);
QString format(const QDate& date); ///< "" for an invalid date
/// Raises platform::Error "Data inválida: <text>." for a text that is neither blank nor a date.
void check(const QString& text);
} // namespace DateText

} // namespace platform::ui
