/*
 * Turns field values into the text a Brazilian user reads, and typed text back into values.
 * Numbers go through one Brazilian Portuguese locale in both directions, and dates are written day
 * first. fieldDisplayText takes decimals and grouping from the display format and leaves
 * everything else to fieldPlainText; parseFieldText goes the other way, giving null for blank
 * input and raising an error that names the field when the text does not fit its type.
 */
#include "FieldText.h"

#include "Abort.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace platform::data {

namespace {

const QLocale& brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

struct NumberFormat {
    // Below zero means the shortest form; numberFormat leaves it so only when the display format
    // is empty.
    int decimals = -1;
    bool grouping = false;
};

// "#,##0.000": a comma asks for grouping, the digits after the point fix the decimals.
NumberFormat numberFormat(const QString& displayFormat)
{
    NumberFormat format;
    if (displayFormat.isEmpty())
        return format;
    // Only the part before the first semicolon counts. "#,##0.000" gives grouping and 3 decimals;
    // "0" gives no grouping and 0 decimals.
    const QString section = displayFormat.section(QLatin1Char(';'), 0, 0);
    format.grouping = section.contains(QLatin1Char(','));
    const int point = section.indexOf(QLatin1Char('.'));
    format.decimals = 0;
    if (point >= 0)
        for (int i = point + 1; i < section.size(); ++i)
            if (section[i] == QLatin1Char('0') || section[i] == QLatin1Char('#'))
                ++format.decimals;
    return format;
}

QString dateTimeText(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    // Midnight is shown as a bare date, which parseDateTime reads back as the same midnight.
    if (value.time() == QTime(0, 0))
        return value.toString(QStringLiteral("dd/MM/yyyy"));
    return value.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Slashes, colons and underscores count as blank, so an unfilled mask such as "__/__/____" gives
// null and not an error.
bool isBlank(const QString& text)
{
    for (QChar c : text)
        if (!c.isSpace() && c != QLatin1Char('/') && c != QLatin1Char(':') && c != QLatin1Char('_'))
            return false;
    return true;
}

[[noreturn]] void refuse(const QString& text, const char* kind, const FieldDef& def)
{
    throw Error(QStringLiteral("\"%1\" não é %2 para o campo \"%3\".")
                    .arg(text, QString::fromUtf8(kind), fieldCaption(def)));
}

QDateTime parseDateTime(const QString& text)
{
    // Single letters take one or two digits, so "1/5/2024" and "01/05/2024" both pass. The whole
    // text must match, so one with a time fails the first format and goes on to the next.
    static const char* const formats[] = {"d/M/yyyy", "d/M/yyyy H:m", "d/M/yyyy H:m:s"};
    for (const char* format : formats) {
        const QDateTime value = QDateTime::fromString(text, QString::fromLatin1(format));
        if (value.isValid())
            return value;
    }
    return {};
}

} // namespace

QString fieldCaption(const FieldDef& def)
{
    const QString label = def.label.trimmed();
    // A label made only of spaces falls back to the name.
    return label.isEmpty() ? def.name : label;
}

QString brazilianNumber(double value, int decimals, bool grouping)
{
    // A copy, because the number options set below must not stick to the locale shared with
    // parsing.
    QLocale locale = brazil();
    if (!grouping)
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text =
        locale.toString(value, 'f', decimals < 0 ? QLocale::FloatingPointShortest : decimals);
    // a tiny negative rounded to zero shows as zero
    const bool allZero = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('1') && c <= QLatin1Char('9');
    });
    // With 2 decimals, -0.001 becomes "-0,00" and loses its sign, while -0.006 stays "-0,01".
    if (allZero && text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    return text;
}

QString fieldPlainText(const FieldDef& def, const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (def.type) {
    case FieldType::String:
        return value.toString();
    case FieldType::Float:
        return brazilianNumber(value.toDouble(), -1, false);
    case FieldType::DateTime:
        return dateTimeText(value.toDateTime());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return {};
}

QString fieldDisplayText(const FieldDef& def, const QVariant& value)
{
    if (value.isNull() || def.type != FieldType::Float || def.displayFormat.isEmpty())
        return fieldPlainText(def, value);
    const NumberFormat format = numberFormat(def.displayFormat);
    return brazilianNumber(value.toDouble(), format.decimals, format.grouping);
}

QVariant parseFieldText(const FieldDef& def, const QString& typed)
{
    const QString text = typed.trimmed();
    // Text keeps its outer spaces; only an entirely empty text becomes null, so a few spaces are
    // stored as typed.
    if (def.type == FieldType::String)
        return typed.isEmpty() ? QVariant() : QVariant(typed);
    if (isBlank(text))
        return {};
    switch (def.type) {
    case FieldType::String:
        break;
    case FieldType::Float: {
        bool ok = false;
        // The dot groups and the comma marks decimals: "1.234,5" reads as 1234.5.
        const double value = brazil().toDouble(text, &ok);
        // the locale also reads exponents and infinity: not what a clerk means by a quantity
        if (!ok || text.contains(QLatin1Char('e'), Qt::CaseInsensitive) || !std::isfinite(value))
            refuse(text, "um número válido", def);
        return value;
    }
    case FieldType::DateTime: {
        const QDateTime value = parseDateTime(text);
        if (!value.isValid())
            refuse(text, "uma data válida", def);
        return value;
    }
    case FieldType::Boolean: {
        // Lowercasing admits "SIM" and "True"; the accent is not folded, which is why both
        // spellings of the negative are listed.
        const QString word = text.toLower();
        if (word == u"s" || word == u"sim" || word == u"true" || word == u"1")
            return true;
        if (word == u"n" || word == u"não" || word == u"nao" || word == u"false" || word == u"0")
            return false;
        // refuse() does not return, so nothing falls out of this case.
        refuse(text, "um valor lógico válido", def);
    }
    }
    return {};
}

} // namespace platform::data
