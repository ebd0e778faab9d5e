/*
 * Converts between dates and their typed text, and tells a blank input from a wrong one.
 */
#include "DateText.h"

#include "platform/data/Abort.h"

namespace platform::ui::DateText {

bool isBlank(const QString& text)
{
    for (QChar c : text)
        if (c.isDigit())
            return false;
    return true;
}

QDate parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Partial input such as "01/02" is refused here.
    if (trimmed.size() != 10)
        return {};
    return QDate::fromString(trimmed, QStringLiteral("dd/MM/yyyy"));
}

QString format(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

void check(const QString& text)
{
    // "31/02/2024" throws, while separators without digits count as blank and pass.
    if (!isBlank(text) && !parse(text).isValid())
        throw Error(QStringLiteral("Data inválida: %1.").arg(text.trimmed()));
}

} // namespace platform::ui::DateText
