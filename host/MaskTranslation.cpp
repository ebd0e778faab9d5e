/*
 * Splits a mask's picture into items, each a literal or an input position, and converts between
 * model texts and line edit texts by walking them. Item i stands for character i of the displayed
 * text, while the mask's entries count input positions alone, so the loops keep two counters. The
 * constructor does the parsing once, and the other methods read its result.
 */
#include "host/MaskTranslation.h"

namespace host {

namespace {

// "picture;literals;blank": the parts come from the right, as the model reads them
QString pictureOf(const QString& source)
{
    const qsizetype last = source.lastIndexOf(QLatin1Char(';'));
    // In "9999;0; " the semicolons are at 4 and 6, so the picture is the first 4 characters. The
    // test for last > 0 matters because a start of -1 would make lastIndexOf search from the end
    // again.
    const qsizetype before = last > 0 ? source.lastIndexOf(QLatin1Char(';'), last - 1) : -1;
    if (before >= 0)
        return source.left(before);
    return last >= 0 ? source.left(last) : source;
}

// Both directions of each pair are swapped in one lookup; replacing them one after another would
// turn a 9 into 0 and back again.
QChar qtKind(QChar kind)
{
    switch (kind.unicode()) {
    case '9':
        return QLatin1Char('0');
    case '0':
        return QLatin1Char('9');
    case 'a':
        return QLatin1Char('n');
    case 'A':
        return QLatin1Char('N');
    case 'l':
        return QLatin1Char('a');
    case 'L':
        return QLatin1Char('A');
    default:
        return kind;
    }
}

// Literals among these characters mean something to Qt and need a backslash in the input mask.
bool isQtMaskMeta(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\").contains(c);
}

} // namespace

// The mask is kept by reference, so it must outlive this object.
MaskTranslation::MaskTranslation(const platform::ui::EditMask& mask) : mask_(mask)
{
    const QString picture = pictureOf(mask.source());
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        // A backslash makes the next character a literal and the index skips it; as the picture's
        // last character it is a literal itself.
        if (c == QLatin1Char('\\') && i + 1 < picture.size())
            items_.append({picture.at(++i), {}});
        else if (QStringLiteral("90aAlL").contains(c))
            items_.append({{}, c});
        else
            items_.append({c, {}});
    }
}

QString MaskTranslation::qtInputMask() const
{
    if (mask_.isEmpty())
        return {};
    QString result;
    for (const Item& item : items_) {
        if (item.literal.isNull()) {
            result += qtKind(item.kind);
        } else {
            if (isQtMaskMeta(item.literal))
                result += QLatin1Char('\\');
            result += item.literal;
        }
    }
    // The part after the semicolon tells Qt which character to show in unfilled positions.
    return result + QLatin1Char(';') + mask_.blank();
}

QString MaskTranslation::widgetText(const QString& modelText) const
{
    return mask_.isEmpty() ? modelText : mask_.displayText(mask_.entriesFromText(modelText));
}

QString MaskTranslation::modelText(const QString& widgetDisplay) const
{
    if (mask_.isEmpty())
        return widgetDisplay;
    QList<QChar> entries = mask_.emptyEntries();
    int position = 0;
    // With picture "99/99", a blank of space and display "12/3 ", the slash is skipped and the
    // entries become 1, 2 and 3, the fourth staying empty.
    for (int i = 0; i < items_.size() && i < widgetDisplay.size(); ++i) {
        if (!items_[i].literal.isNull())
            continue;
        const QChar c = widgetDisplay.at(i);
        // A typed character equal to the blank cannot be told from an unfilled position and counts
        // as one.
        if (c != mask_.blank() && position < entries.size())
            entries[position] = c;
        ++position;
    }
    return mask_.text(entries);
}

int MaskTranslation::cursorAfter(const QString& modelText) const
{
    const QList<QChar> entries = mask_.entriesFromText(modelText);
    int position = 0;
    int cursor = 0;
    for (int i = 0; i < items_.size(); ++i) {
        if (!items_[i].literal.isNull())
            continue;
        // With "99/99" and entries 1, 2 and 3, the last filled item has index 3, so the cursor
        // goes to 4; with no entry filled it stays at 0.
        if (position < entries.size() && !entries[position].isNull())
            cursor = i + 1;
        ++position;
    }
    return cursor;
}

} // namespace host
