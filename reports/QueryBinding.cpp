/*
 * Prepares query texts for positional binding. bindQuery copies the text character by character,
 * replaces each parameter outside quotes with marks and collects the values in the same order, so
 * the n-th mark belongs to the n-th value. For a list parameter alone in an IN, listCodes splits
 * the value and each code gets its own mark.
 */
#include "reports/QueryBinding.h"

#include "erpclient/SqlText.h"
#include "platform/data/Abort.h"

namespace reports {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The text before `at` ends with "IN (" (blanks allowed) and the text from `end` starts with ")".
bool standsAloneInIn(const QString& sql, qsizetype at, qsizetype end)
{
    // Walks backwards from the colon: blanks, the bracket, blanks, then the two letters of IN.
    qsizetype before = at - 1;
    while (before >= 0 && sql[before].isSpace())
        --before;
    if (before < 0 || sql[before] != QLatin1Char('('))
        return false;
    --before;
    while (before >= 0 && sql[before].isSpace())
        --before;
    if (before < 1 || sql.mid(before - 1, 2).compare(QLatin1String("IN"), Qt::CaseInsensitive))
        return false;
    // Rejects a longer name that merely ends in IN, so `MIN(:P)` is not taken for a list.
    if (before >= 2 && isNameChar(sql[before - 2]))
        return false;
    qsizetype after = end;
    while (after < sql.size() && sql[after].isSpace())
        ++after;
    return after < sql.size() && sql[after] == QLatin1Char(')');
}

} // namespace

QStringList queryParameterNames(const QString& sql)
{
    QStringList names;
    for (const QString& name : erpclient::SqlText::parse(sql).paramOrder)
        if (!names.contains(name))
            names.append(name);
    return names;
}

BoundQuery bindQuery(const QString& sql, const QMap<QString, QVariant>& values,
                     const QSet<QString>& listNames)
{
    BoundQuery bound;
    // A null quote means the scan is outside a literal. Inside one, only the same character closes
    // it, and a doubled quote closes and reopens at once, so colons in there stay plain text.
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            bound.text += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            // Both colons are taken together, otherwise the second one in `X::DATE` would start a
            // parameter called DATE.
            bound.text += c;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':')) {
            bound.text += QStringLiteral("::");
            ++i;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && isNameChar(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < sql.size() && isNameChar(sql[end]))
                ++end;
            // Looked up in upper case, so the keys of `values` and the entries of `listNames` must
            // be upper case too.
            const QString name = sql.mid(i + 1, end - i - 1).toUpper();
            const QVariant value = values.value(name);
            if (listNames.contains(name) && standsAloneInIn(sql, i, end)) {
                QStringList codes = listCodes(value.toString());
                // An empty list still needs one mark, because `IN ()` is not standard SQL.
                if (codes.isEmpty())
                    codes.append(QStringLiteral(""));
                QStringList marks;
                for (const QString& code : codes) {
                    marks.append(QStringLiteral("?"));
                    bound.values.append(code);
                }
                bound.text += marks.join(QStringLiteral(", "));
            } else {
                bound.text += QLatin1Char('?');
                bound.values.append(value);
            }
            // The loop's own increment then moves on to `end`, the first character after the name.
            i = end - 1;
        } else {
            bound.text += c;
        }
    }
    return bound;
}

QStringList listCodes(const QString& list)
{
    QStringList codes;
    QString code;
    bool quoted = false;
    // Tells a blank list, which has no codes, from `''`, which has one empty code: the opening
    // quote alone sets it.
    bool any = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (quoted) {
            // A doubled quote inside a quoted code stands for one quote: 'A''B' gives A'B.
            if (c == QLatin1Char('\'') && i + 1 < list.size() && list[i + 1] == QLatin1Char('\'')) {
                code += c;
                ++i;
            } else if (c == QLatin1Char('\'')) {
                quoted = false;
            } else {
                code += c;
            }
        } else if (c == QLatin1Char('\'')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            codes.append(code.trimmed());
            code.clear();
            any = false;
        } else {
            code += c;
            any = any || !c.isSpace();
        }
    }
    if (quoted)
        throw platform::Error(QStringLiteral("Lista de códigos mal formada: %1").arg(list));
    // The last code has no comma after it, so it is added here; for "01,03" the loop itself added
    // only "01".
    if (any || !codes.isEmpty())
        codes.append(code.trimmed());
    return codes;
}

} // namespace reports
