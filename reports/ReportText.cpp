/*
 * Turns values into display text and fills band templates. expandTemplate only finds the marks and
 * asks its callback for their text, so it knows nothing of parameters or rows; the callback can
 * use formatValue for the result. The format's own characters decide whether it is treated as a
 * number or a date format.
 */
#include "reports/ReportText.h"

#include "platform/data/FieldDef.h"
#include "platform/data/FieldText.h"

#include <QDate>
#include <QDateTime>

namespace reports {

namespace {

// Number formats carry digit places, as in "#,##0.00"; "dd/MM/yyyy" has neither character.
bool isNumberFormat(const QString& format)
{
    return format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#'));
}

bool isDate(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::QDate || type == QMetaType::QDateTime;
}

} // namespace

QString formatValue(const QVariant& value, const QString& format)
{
    if (value.isNull())
        return {};
    if (!format.isEmpty() && isNumberFormat(format)) {
        platform::data::FieldDef def;
        def.type = platform::data::FieldType::Float;
        def.displayFormat = format;
        return platform::data::fieldDisplayText(def, value.toDouble());
    }
    // A format that is not numeric is taken as a date format, even for a text value. If no valid
    // date comes out, the value falls through and is shown unformatted.
    if (!format.isEmpty() || isDate(value)) {
        // the databases give dates as date values or as ISO text
        const QDate date =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        if (date.isValid())
            return date.toString(format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : format);
    }
    if (value.typeId() == QMetaType::Double)
        return platform::data::brazilianNumber(value.toDouble(), -1, false);
    return value.toString();
}

QString
expandTemplate(const QString& line,
               const std::function<QString(const QString& kind, const QString& name)>& lookup)
{
    QString result;
    result.reserve(line.size());
    qsizetype from = 0;
    while (from < line.size()) {
        const qsizetype open = line.indexOf(QLatin1Char('{'), from);
        const qsizetype close = open < 0 ? -1 : line.indexOf(QLatin1Char('}'), open);
        // Also reached when no brace is left; the rest of the line is copied unchanged.
        if (close < 0) {
            result += QStringView(line).mid(from);
            break;
        }
        result += QStringView(line).mid(from, open - from);
        const QString inner = line.mid(open + 1, close - open - 1).trimmed();
        const qsizetype colon = inner.indexOf(QLatin1Char(':'));
        // `{sum: ...}` and `{SUM:...}` reach the callback alike: `{Sum:valor}` calls it with "sum"
        // and "VALOR", `{ nome }` with an empty kind and "NOME".
        result += colon < 0 ? lookup(QString(), inner.toUpper())
                            : lookup(inner.left(colon).toLower(), inner.mid(colon + 1).toUpper());
        from = close + 1;
    }
    return result;
}

} // namespace reports
