/*
 * Holds the text of an input and sends changes from code, the renderer and single keys through
 * storeText() and then runChange(). User changes first pass beforeUserChange(), which may throw
 * and so stop them before anything is stored.
 */
#include "Edit.h"

namespace platform::ui {

void Edit::setText(const QString& text)
{
    // Cleared even when the text is the same, so setting it from code always ends the modified
    // state.
    modified_ = false;
    if (text == text_)
        return;
    storeText(text);
    runChange();
}

void Edit::setUserText(const QString& text)
{
    if (readOnly_ || text == text_)
        return;
    beforeUserChange();
    // what the user typed replaced the selection: the next key goes after it
    allSelected_ = false;
    storeText(text);
    modified_ = true;
    runChange();
}

void Edit::setReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    readOnly_ = readOnly;
    notify(ControlChange::ReadOnly);
}

void Edit::keyPressDefault(QChar ch)
{
    // Asked once before beforeUserChange(), so that a refused key does not open a record.
    if (readOnly_ || !nextText(ch))
        return;
    // opening the record for editing may reload the text: type into what it shows then
    beforeUserChange();
    const std::optional<QString> next = nextText(ch);
    allSelected_ = false;
    if (!next || *next == text_)
        return;
    storeText(*next);
    // Set before runChange(), because DBEdit::dataChanged() checks it while onChange runs.
    modified_ = true;
    runChange();
}

std::optional<QString> Edit::nextText(QChar ch) const
{
    if (!allSelected_)
        return typed(text_, ch);
    if (ch.unicode() == Key::Backspace)
        return text_.isEmpty() ? std::nullopt : std::optional<QString>(QString());
    return typed(QString(), ch);
}

std::optional<QString> Edit::typed(const QString& current, QChar ch) const
{
    if (ch.unicode() == Key::Backspace)
        return current.isEmpty() ? std::nullopt : std::optional<QString>(current.chopped(1));
    if (ch.unicode() < 32)
        return std::nullopt;
    const int limit = effectiveMaxLength();
    // With a limit of 3, "abc" refuses another character but still accepts Backspace.
    if (limit > 0 && current.size() >= limit)
        return std::nullopt;
    return current + ch;
}

void Edit::storeText(const QString& text)
{
    text_ = text;
    notify(ControlChange::Text);
}

void Edit::runChange()
{
    if (onChange)
        onChange();
}

} // namespace platform::ui
