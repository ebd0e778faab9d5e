/*
 * Keeps an input's text and one field of the current record in step. Data events lead to load(),
 * which copies the field into the input unless typed text has to survive. Leaving the input or
 * posting the record runs updateField(), which writes the typed text and loads it back.
 */
#include "DBEdit.h"

#include "Form.h"
#include "platform/data/Abort.h"
#include "platform/data/Field.h"
#include "platform/data/RecordSet.h"

namespace platform::ui {

using platform::data::Field;
using platform::data::RecordState;

void DBEdit::setDataSource(platform::data::DataSource* source)
{
    if (!binding_.bind(source))
        return;
    load();
}

void DBEdit::setDataField(const QString& fieldName)
{
    dataField_ = fieldName;
    load();
}

Field* DBEdit::field() const
{
    if (!dataSource() || !dataSource()->dataSet() || !dataSource()->dataSet()->active())
        return nullptr;
    return dataSource()->dataSet()->findField(dataField_);
}

QString DBEdit::fieldText(const Field& field) const
{
    return field.displayText();
}

void DBEdit::writeField(Field& field, const QString& text)
{
    field.setText(text);
}

void DBEdit::load()
{
    Field* f = field();
    if (f && !f->def().editMask.isEmpty())
        setEditMask(f->def().editMask);
    notify(ControlChange::Data);
    setText(f ? fieldText(*f) : QString());
}

void DBEdit::updateField()
{
    Field* f = field();
    if (!f || !modified())
        return;
    if (f->recordSet().state() == RecordState::Browse)
        f->recordSet().edit();
    // When the write throws, load() is skipped, so the typed text stays in the input.
    writeField(*f, text());
    load();
}

void DBEdit::reset()
{
    load();
}

void DBEdit::commitInput()
{
    MaskEdit::commitInput();
    updateField();
}

void DBEdit::dataChanged()
{
    load();
}

void DBEdit::fieldChanged(int index)
{
    const Field* f = field();
    // another field written (by the input's own change handler, or by a lookup's pick while the
    // focus stays here) must not drop what the user typed
    if (modified() && f && f->index() != index)
        return;
    load();
}

void DBEdit::stateChanged()
{
    const RecordState state = dataSource() ? dataSource()->state() : RecordState::Inactive;
    // In Browse or Inactive even typed text is dropped; while the record is being edited or
    // inserted it is kept.
    if (state == RecordState::Browse || state == RecordState::Inactive || !modified())
        load();
}

void DBEdit::updateRecord()
{
    updateField();
}

bool DBEdit::focusField(const QString& fieldName)
{
    if (fieldName.compare(dataField_, Qt::CaseInsensitive) != 0 || !canFocus())
        return false;
    setFocus();
    return true;
}

void DBEdit::beforeUserChange()
{
    Field* f = field();
    // The exception stops the change before it is applied: without a field, or with a calculated
    // one, there is nothing to write to.
    if (!f || f->def().calculated)
        throw Abort();
    if (f->recordSet().state() == RecordState::Browse)
        f->recordSet().edit();
}

int DBEdit::effectiveMaxLength() const
{
    // A limit set on the input wins; otherwise a String field of size 10 gives 10, and 0 means no
    // limit.
    if (maxLength() > 0)
        return maxLength();
    Field* f = field();
    return f && f->type() == platform::data::FieldType::String ? f->def().size : 0;
}

} // namespace platform::ui
