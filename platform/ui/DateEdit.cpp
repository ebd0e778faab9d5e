/*
 * Unbound date input that keeps its value as masked text and converts through DateText;
 * commitInput() throws on an impossible date and lets a blank one pass.
 */
#include "DateEdit.h"

#include "DateText.h"

namespace platform::ui {

DateEdit::DateEdit()
{
    setEditMask(QString::fromLatin1(DateText::mask));
}

QDate DateEdit::date() const
{
    return DateText::parse(text());
}

void DateEdit::setDate(const QDate& date)
{
    setText(DateText::format(date));
}

bool DateEdit::isBlank() const
{
    return DateText::isBlank(text());
}

void DateEdit::checkValidDate() const
{
    DateText::check(text());
}

void DateEdit::commitInput()
{
    checkValidDate();
}

} // namespace platform::ui
