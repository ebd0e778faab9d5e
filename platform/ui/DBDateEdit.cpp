/*
 * Date version of DBEdit: it starts with the date mask and replaces how field value and text
 * convert, leaving loading, committing and focus to the base class.
 */
#include "DBDateEdit.h"

#include "DateText.h"
#include "platform/data/Field.h"

namespace platform::ui {

DBDateEdit::DBDateEdit()
{
    setEditMask(QString::fromLatin1(DateText::mask));
}

QDate DBDateEdit::date() const
{
    return DateText::parse(text());
}

void DBDateEdit::setDate(const QDate& date)
{
    setText(DateText::format(date));
}

bool DBDateEdit::isBlank() const
{
    return DateText::isBlank(text());
}

void DBDateEdit::checkValidDate() const
{
    DateText::check(text());
}

QString DBDateEdit::fieldText(const platform::data::Field& field) const
{
    return field.isNull() ? QString() : DateText::format(field.asDateTime().date());
}

void DBDateEdit::writeField(platform::data::Field& field, const QString& text)
{
    // Checked before the field is touched, so a bad text throws and the field is not written.
    DateText::check(text);
    if (DateText::isBlank(text))
        field.clear();
    else
        field.setDateTime(QDateTime(DateText::parse(text), QTime(0, 0)));
}

} // namespace platform::ui
