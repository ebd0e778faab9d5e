/*
 * Turns the text into the mask's entries, checks or changes those, and builds the text again from
 * them. With an empty mask, typing and setting text fall back to Edit.
 */
#include "MaskEdit.h"

#include "platform/data/Abort.h"

namespace platform::ui {

void MaskEdit::setEditMask(const QString& mask)
{
    if (mask == mask_.source())
        return;
    mask_ = EditMask(mask);
    // Text already in the input is refitted to the new mask; removing the mask leaves the stored
    // text as it was.
    if (!mask_.isEmpty())
        storeText(mask_.text(mask_.entriesFromText(text())));
}

QString MaskEdit::displayText() const
{
    return mask_.isEmpty() ? text() : mask_.displayText(mask_.entriesFromText(text()));
}

void MaskEdit::setText(const QString& text)
{
    Edit::setText(mask_.isEmpty() ? text : mask_.text(mask_.entriesFromText(text)));
}

std::optional<QString> MaskEdit::typed(const QString& current, QChar ch) const
{
    if (mask_.isEmpty())
        return Edit::typed(current, ch);
    QList<QChar> entries = mask_.entriesFromText(current);
    const bool accepted =
        ch.unicode() == Key::Backspace ? mask_.backspace(entries) : mask_.type(entries, ch);
    // A refused character gives nullopt, which differs from an accepted one that yields a text.
    if (!accepted)
        return std::nullopt;
    return mask_.text(entries);
}

void MaskEdit::commitInput()
{
    if (!mask_.isEmpty() && !mask_.isComplete(mask_.entriesFromText(text())))
        throw Error(
            QStringLiteral("Valor incompleto: preencha todas as posições obrigatórias (%1).")
                .arg(displayText()));
}

} // namespace platform::ui
