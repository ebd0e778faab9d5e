/*
 * Small text helpers built on QString, whose trimming also drops tabs and line breaks.
 */
#include "erpclient/Consiste.h"

namespace erpclient {

bool EmptyString(const QString& text)
{
    return text.trimmed().isEmpty();
}

QString Ajusta(const QString& text, int width)
{
    const QString code = text.trimmed();
    // Without this exit a blank text at width 4 would come out as "0000".
    if (code.isEmpty())
        return code;
    return code.rightJustified(width, QLatin1Char('0'));
}

QString AllTrim(const QString& text)
{
    return text.trimmed();
}

QString Replicate(const QString& text, int count)
{
    return count > 0 ? text.repeated(count) : QString();
}

} // namespace erpclient
