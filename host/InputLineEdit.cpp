/*
 * Sizes a line edit from a character count: setCharacters stores it and has the layout ask again,
 * and both size hints then use it, or Qt's own hints while the count is zero or less.
 */
#include "host/InputLineEdit.h"

#include <QStyle>
#include <QStyleOptionFrame>

namespace host {

void InputLineEdit::setCharacters(int characters)
{
    if (characters == characters_)
        return;
    characters_ = characters;
    updateGeometry();
}

QSize InputLineEdit::sizeHint() const
{
    const QSize qtHint = QLineEdit::sizeHint();
    if (characters_ <= 0)
        return qtHint;
    // one character more than held: the caret and a masked input's blanks need the room
    const int textWidth =
        fontMetrics().horizontalAdvance(QString(characters_ + 1, QLatin1Char('0')));
    const QMargins margins = textMargins();
    QStyleOptionFrame option;
    initStyleOption(&option);
    // With 4 characters and zeros 8 pixels wide, the text takes 5 × 8 = 40 pixels; text margins
    // and 4 pixels are added, then the style adds its frame.
    const QSize contents(textWidth + margins.left() + margins.right() + 4, qtHint.height());
    return {style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, this).width(),
            qtHint.height()};
}

QSize InputLineEdit::minimumSizeHint() const
{
    // With a count set, the minimum equals the hint, so a layout does not squeeze the field below
    // its characters.
    return characters_ > 0 ? sizeHint() : QLineEdit::minimumSizeHint();
}

} // namespace host
