#include "erpclient/SqlText.h"

namespace erpclient {

namespace {
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
} // namespace

SqlText SqlText::parse(const QString& text)
{
    SqlText result;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            result.positional += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            result.positional += c;
        } else if (c == QLatin1Char(':') && i + 1 < text.size() &&
                   text[i + 1] == QLatin1Char(':')) {
            result.positional += QStringLiteral("::");
            ++i;
        } else if (c == QLatin1Char(':') && i + 1 < text.size() && isNameChar(text[i + 1])) {
            qsizetype end = i + 1;
            while (end < text.size() && isNameChar(text[end]))
                ++end;
            result.paramOrder.append(text.mid(i + 1, end - i - 1).toUpper());
            result.positional += QLatin1Char('?');
            i = end - 1;
        } else {
            result.positional += c;
        }
    }
    return result;
}

} // namespace erpclient
