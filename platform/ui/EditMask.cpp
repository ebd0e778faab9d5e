/*
 * Turns a mask string into a list of literals and typing positions, and converts between typed
 * entries and text. Entries hold one character per position, null where nothing was typed, and
 * never the literals; callers own the list and pass it to each method. type() and backspace() work
 * at the end of the filled part, text() gives the value and displayText() the full picture.
 */
#include "EditMask.h"

namespace platform::ui {

namespace {
bool isPositionKind(QChar c)
{
    return QStringLiteral("90aAlL").contains(c);
}
} // namespace

EditMask::EditMask(const QString& mask) : source_(mask)
{
    // "picture;literals;blank": the parts are taken from the right, a ';' may be a literal
    QString picture = mask;
    // For "99/99/9999;1; " the last two semicolons are at 12 and 10, giving the picture
    // "99/99/9999", literals kept and a space as blank. With a single semicolon, the part after it
    // is the literals flag.
    const qsizetype last = mask.lastIndexOf(QLatin1Char(';'));
    // The test for last > 0 matters because a start index of -1 would make lastIndexOf() search
    // from the end again.
    const qsizetype before = last > 0 ? mask.lastIndexOf(QLatin1Char(';'), last - 1) : -1;
    if (before >= 0) {
        picture = mask.left(before);
        keepLiterals_ = mask.mid(before + 1, last - before - 1) != QLatin1String("0");
        const QString blank = mask.mid(last + 1);
        blank_ = blank.isEmpty() ? QChar(QLatin1Char(' ')) : blank.at(0);
    } else if (last >= 0) {
        picture = mask.left(last);
        keepLiterals_ = mask.mid(last + 1) != QLatin1String("0");
    }
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        // A backslash makes the next character a literal, so "\9" shows a 9 instead of asking for
        // a digit. A lone backslash at the end is itself a literal.
        if (c == QLatin1Char('\\') && i + 1 < picture.size()) {
            items_.append({picture.at(++i), {}});
        } else if (isPositionKind(c)) {
            items_.append({{}, c});
            ++positions_;
        } else {
            items_.append({c, {}});
        }
    }
}

bool EditMask::fits(QChar kind, QChar ch) const
{
    // Case is ignored here; upper case only makes a position required, which isComplete() checks.
    switch (kind.toLower().unicode()) {
    case '9':
    case '0':
        return ch.isDigit();
    case 'a':
        return ch.isLetterOrNumber();
    case 'l':
        return ch.isLetter();
    default:
        return false;
    }
}

int EditMask::lastFilled(const QList<QChar>& entries) const
{
    // Gaps before the last filled entry are skipped, so typing continues after it and does not
    // fill them.
    for (int i = int(entries.size()) - 1; i >= 0; --i)
        if (!entries[i].isNull())
            return i;
    return -1;
}

bool EditMask::type(QList<QChar>& entries, QChar ch) const
{
    const int next = lastFilled(entries) + 1;
    if (next >= positions_)
        return false;
    // find the item of that position, and whether a literal lies before it
    int position = 0;
    for (const Item& item : items_) {
        if (item.literal.isNull()) {
            if (position == next) {
                if (!fits(item.kind, ch))
                    return false;
                entries[next] = ch;
                return true;
            }
            // With "99/99/9999" and "12" entered, next is 2: typing "/" matches the literal in
            // front of that position and changes nothing, while "3" passes over the literal and
            // lands in position 2.
            ++position;
        } else if (position == next && item.literal == ch) {
            // the user typed the separator: the next position stays where it is
            return true;
        }
    }
    return false;
}

bool EditMask::backspace(QList<QChar>& entries) const
{
    const int last = lastFilled(entries);
    if (last < 0)
        return false;
    entries[last] = QChar();
    return true;
}

QList<QChar> EditMask::entriesFromText(const QString& text) const
{
    QList<QChar> entries = emptyEntries();
    if (keepLiterals_) {
        // literals are in the text: match the text to the mask item by item
        int position = 0;
        qsizetype at = 0;
        for (const Item& item : items_) {
            if (at >= text.size())
                break;
            const QChar c = text.at(at);
            if (item.literal.isNull()) {
                if (fits(item.kind, c))
                    entries[position] = c;
                // A character that does not fit still uses up its position, so "1 /03" leaves the
                // second one empty and the rest aligned. A literal absent from the text uses up no
                // character, so "1203" reads like "12/03".
                ++position;
                ++at;
            } else if (c == item.literal) {
                ++at;
            }
        }
        return entries;
    }
    int position = 0;
    for (QChar c : text) {
        if (position >= positions_)
            break;
        int index = 0;
        for (const Item& item : items_) {
            // index counts positions only, since the increment is not reached for literals;
            // character n of the text thus belongs to position n.
            if (item.literal.isNull() && index++ == position) {
                if (fits(item.kind, c))
                    entries[position] = c;
                break;
            }
        }
        ++position;
    }
    return entries;
}

QString EditMask::text(const QList<QChar>& entries) const
{
    const int last = lastFilled(entries);
    QString result;
    int position = 0;
    for (const Item& item : items_) {
        // Stops before literals that follow the last entry: "12" gives "12", not "12/", and no
        // entries give an empty text even if the mask starts with a literal.
        if (position > last)
            break;
        if (item.literal.isNull()) {
            const QChar c = entries[position++];
            // A gap becomes a space so that later characters keep their positions when
            // entriesFromText() reads the text back.
            result += c.isNull() ? QChar(QLatin1Char(' ')) : c;
        } else if (keepLiterals_) {
            result += item.literal;
        }
    }
    return result;
}

QString EditMask::displayText(const QList<QChar>& entries) const
{
    QString result;
    int position = 0;
    for (const Item& item : items_) {
        if (item.literal.isNull()) {
            const QChar c = entries[position++];
            result += c.isNull() ? blank_ : c;
        } else {
            result += item.literal;
        }
    }
    return result;
}

bool EditMask::isComplete(const QList<QChar>& entries) const
{
    // An untouched input counts as complete, so required positions matter only once something is
    // entered.
    if (lastFilled(entries) < 0)
        return true;
    int position = 0;
    for (const Item& item : items_) {
        if (!item.literal.isNull())
            continue;
        // Only 0, A and L are required. A mask made of 9s is complete at any length, which is why
        // partial dates are caught by DateText::check().
        if (item.kind.isUpper() || item.kind == QLatin1Char('0'))
            if (entries[position].isNull())
                return false;
        ++position;
    }
    return true;
}

} // namespace platform::ui
