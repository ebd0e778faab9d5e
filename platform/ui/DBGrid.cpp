/*
 * Shows a record set as rows and columns and edits the current cell through a text buffer,
 * editorText_. Typing fills the buffer and opens the record; commitEditor() writes it to the field
 * before the column or row changes, and loadEditor() refills it from the new cell. Rows are left
 * through leaveRow(), which posts the pending record or cancels a new one nobody typed into. The
 * flags appendedByGrid_ and rowTyped_ tell these two cases apart, and stateChanged() clears them
 * once the record set is back in Browse or Inactive.
 */
#include "DBGrid.h"

#include "CellText.h"
#include "Form.h"
#include "platform/data/Field.h"
#include "platform/data/RecordSet.h"

#include <QScopedValueRollback>

namespace platform::ui {

using platform::data::Field;
using platform::data::RecordSet;
using platform::data::RecordState;

void DBGrid::setDataSource(platform::data::DataSource* source)
{
    if (!binding_.bind(source))
        return;
    loadEditor();
    notify(ControlChange::Data);
}

GridColumn& DBGrid::addColumn(const QString& fieldName, const QString& title, bool readOnly)
{
    // The returned reference lasts only until the next column is added, since the list may then
    // move its elements.
    columns_.append(GridColumn{fieldName, title, readOnly});
    notify(ControlChange::Data);
    return columns_.last();
}

int DBGrid::columnIndex(const QString& fieldName) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString DBGrid::columnTitle(int index) const
{
    // The title falls back from the column's own title to the field's label, then to the field
    // name. The index must be valid.
    const GridColumn& column = columns_.at(index);
    if (!column.title.isEmpty())
        return column.title;
    RecordSet* rs = recordSet();
    Field* f = rs ? rs->findField(column.fieldName) : nullptr;
    return f && !f->def().label.isEmpty() ? f->def().label : column.fieldName;
}

RecordSet* DBGrid::recordSet() const
{
    return dataSource() ? dataSource()->dataSet() : nullptr;
}

int DBGrid::rowCount() const
{
    RecordSet* rs = recordSet();
    return rs && rs->active() ? rs->recordCount() : 0;
}

int DBGrid::currentRow() const
{
    RecordSet* rs = recordSet();
    return rs && rs->active() ? rs->recNo() : -1;
}

Field* DBGrid::selectedField() const
{
    RecordSet* rs = recordSet();
    if (!rs || !rs->active() || selectedIndex_ < 0 || selectedIndex_ >= columns_.size())
        return nullptr;
    return rs->findField(columns_[selectedIndex_].fieldName);
}

void DBGrid::setSelectedIndex(int index)
{
    if (index == selectedIndex_ || index < 0 || index >= columns_.size())
        return;
    // Runs while selectedIndex_ still names the old column, because commitEditor() finds its field
    // through it. If the commit or the exit handler throws, the current column stays as it was.
    commitEditor();
    // an exit handler that moves the grid itself (a failed check going back to a column) leaves
    // its column once, not again for its own move
    if (onColExit && !leavingColumn_) {
        // The rollback resets the flag even when the handler throws, so the next move runs the
        // handler again.
        const QScopedValueRollback leaving(leavingColumn_, true);
        onColExit();
    }
    selectedIndex_ = index;
    loadEditor();
    notify(ControlChange::Column);
    if (onColEnter)
        onColEnter();
}

void DBGrid::moveToRow(int row)
{
    RecordSet* rs = recordSet();
    if (!rs || !rs->active() || row < 0 || row >= rs->recordCount() || row == rs->recNo())
        return;
    // True means the untouched new row was cancelled; the grid then stays on the record the cancel
    // left current instead of going on to the requested row.
    if (leaveRow())
        return;
    rs->moveTo(row);
    loadEditor();
}

QString DBGrid::cellText(const QString& fieldName) const
{
    // Only the current column can hold uncommitted text, so any other column is read from the
    // record set.
    const int column = columnIndex(fieldName);
    if (column >= 0 && column == selectedIndex_ && editorModified_)
        return editorText_;
    RecordSet* rs = recordSet();
    Field* f = rs && rs->active() ? rs->findField(fieldName) : nullptr;
    return f ? platform::ui::cellText(f->def(), f->displayText()) : QString();
}

QString DBGrid::displayText(int row, int column) const
{
    RecordSet* rs = recordSet();
    Field* f = rs && rs->active() ? rs->findField(columns_.at(column).fieldName) : nullptr;
    return f ? platform::ui::cellText(f->def(), rs->displayTextAt(row, f->index())) : QString();
}

void DBGrid::commitEditor()
{
    Field* f = selectedField();
    if (!editorModified_ || !f)
        return;
    if (f->recordSet().state() == RecordState::Browse)
        f->recordSet().edit();
    // If the field refuses the text, the exception leaves editorModified_ set and the typed text
    // in the buffer. On success the reload picks up the field's own form of the value.
    f->setText(editorText_);
    editorModified_ = false;
    loadEditor();
}

void DBGrid::setReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    readOnly_ = readOnly;
    notify(ControlChange::ReadOnly);
}

CellDrawing DBGrid::drawCell(int row, int column, const QRect& rect)
{
    CellDrawing drawing;
    drawing.rect = rect;
    if (onDrawColumnCell && column >= 0 && column < columns_.size())
        onDrawColumnCell(row, columns_[column], drawing);
    return drawing;
}

bool DBGrid::cellEditable() const
{
    Field* f = selectedField();
    return editable && !readOnly_ && f && !f->def().calculated &&
           !columns_[selectedIndex_].readOnly;
}

void DBGrid::loadEditor()
{
    Field* f = selectedField();
    editorText_ = f ? f->displayText() : QString();
    editorModified_ = false;
    // Remembers which row the buffer belongs to, so that dataChanged() can tell a record move from
    // a change within the same row.
    loadedRow_ = currentRow();
}

bool DBGrid::leaveRow()
{
    // The commit comes before the state is read, because it may itself take the record from Browse
    // to Edit, which then has to be posted.
    commitEditor();
    RecordSet* rs = recordSet();
    const RecordState state = rs->state();
    if (state == RecordState::Insert && appendedByGrid_ && !rowTyped_) {
        // a new row nobody typed into goes away instead of being posted
        rs->cancel();
        return true;
    }
    if (state == RecordState::Insert || state == RecordState::Edit)
        rs->post();
    return false;
}

void DBGrid::moveRows(int delta)
{
    RecordSet* rs = recordSet();
    if (!rs || !rs->active() || rs->isEmpty())
        return;
    if (leaveRow())
        return;
    if (delta < 0)
        rs->prior();
    else
        rs->next();
    loadEditor();
}

void DBGrid::append()
{
    RecordSet* rs = recordSet();
    if (!editable || readOnly_)
        return;
    commitEditor();
    // The pending record is posted first, so a post that throws leaves the user on it and no new
    // row is started.
    if (rs->state() == RecordState::Insert || rs->state() == RecordState::Edit)
        rs->post();
    rs->append();
    // Set after the append, because stateChanged() clears both flags whenever the record set
    // reports Browse.
    appendedByGrid_ = true;
    rowTyped_ = false;
    loadEditor();
}

void DBGrid::remove()
{
    RecordSet* rs = recordSet();
    if (!rs || !rs->active() || readOnly_)
        return;
    // A row still being inserted is not stored yet, so removing it means cancelling the insert.
    if (rs->state() == RecordState::Insert) {
        rs->cancel();
        return;
    }
    if (!rs->isEmpty())
        rs->remove();
}

void DBGrid::commitInput()
{
    commitEditor();
}

void DBGrid::focusLeft()
{
    RecordSet* rs = recordSet();
    if (dropUnmodifiedInsertOnExit && rs && rs->state() == RecordState::Insert && appendedByGrid_ &&
        !rowTyped_)
        rs->cancel();
}

bool DBGrid::keyDownDefault(int key, ShiftState shift)
{
    const bool ctrl = shift.ctrl;
    switch (key) {
    case Key::Up:
        moveRows(-1);
        return true;
    case Key::Down: {
        RecordSet* rs = recordSet();
        if (!rs || !rs->active() ||
            (rs->state() == RecordState::Insert && appendedByGrid_ && !rowTyped_))
            return true; // already on a new row nobody typed into
        // With 5 records, Down on recNo 4 appends, while on recNo 3 it moves to the next record.
        // An empty set gets its first row this way.
        if (rs->isEmpty() || rs->recNo() == rs->recordCount() - 1)
            append();
        else
            moveRows(1);
        return true;
    }
    case Key::Left:
    case Key::Right: {
        const int step = key == Key::Left ? -1 : 1;
        // Hidden columns are stepped over; with no visible column left in that direction the key
        // is used up and nothing moves.
        for (int i = selectedIndex_ + step; i >= 0 && i < columns_.size(); i += step)
            if (columns_[i].visible) {
                setSelectedIndex(i);
                break;
            }
        return true;
    }
    case Key::Tab: {
        // Returning false leaves the key unused, so it can still move the focus between controls.
        if (!tabsMoveCells || ctrl)
            return false;
        const int step = shift.shift ? -1 : 1;
        for (int i = selectedIndex_ + step; i >= 0 && i < columns_.size(); i += step)
            if (columns_[i].visible) {
                setSelectedIndex(i);
                return true;
            }
        return false; // past the last column the focus leaves the grid
    }
    case Key::Delete:
        if (!ctrl)
            return false;
        remove();
        return true;
    case Key::Escape: {
        RecordSet* rs = recordSet();
        if (rs && (rs->state() == RecordState::Insert || rs->state() == RecordState::Edit))
            rs->cancel();
        // Also discards typed text when no insert or edit was pending.
        loadEditor();
        return true;
    }
    default:
        return false;
    }
}

void DBGrid::keyPressDefault(QChar ch)
{
    if (ch.unicode() == Key::Enter) {
        commitEditor();
        return;
    }
    // Control characters are ignored, except Backspace, which edits the buffer.
    if (!cellEditable() || (ch.unicode() < 32 && ch.unicode() != Key::Backspace))
        return;
    RecordSet* rs = recordSet();
    // Opened before the buffer is changed: the state and data events this may raise can reload the
    // editor, which would wipe a character already stored.
    if (rs->state() == RecordState::Browse)
        rs->edit();
    // a cell not typed into yet is wholly selected: the first character replaces its text
    QString next = editorModified_ ? editorText_ : QString();
    if (ch.unicode() == Key::Backspace) {
        // On a cell not typed into yet, next is already empty, so Backspace clears the whole cell.
        next.chop(1);
    } else {
        Field* f = selectedField();
        // With size 3, "abc" takes no fourth character, but the first one typed into an untouched
        // cell always starts from an empty text.
        if (f && f->type() == platform::data::FieldType::String && f->def().size > 0 &&
            next.size() >= f->def().size)
            return;
        next += ch;
    }
    editorText_ = next;
    editorModified_ = true;
    rowTyped_ = true;
    notify(ControlChange::Text);
}

void DBGrid::dataChanged()
{
    // Typed text survives a change within its own row, but is dropped when the current record is
    // another one: text loaded for row 2 must not be written into row 3.
    if (currentRow() != loadedRow_ || !editorModified_)
        loadEditor();
    notify(ControlChange::Data);
}

void DBGrid::stateChanged()
{
    RecordSet* rs = recordSet();
    const RecordState state = rs ? rs->state() : RecordState::Inactive;
    if (state == RecordState::Browse || state == RecordState::Inactive) {
        appendedByGrid_ = false;
        rowTyped_ = false;
        loadEditor();
    }
    notify(ControlChange::Data);
}

void DBGrid::updateRecord()
{
    // Brings text still in the buffer into the record when the update is asked for from outside
    // the grid.
    commitEditor();
}

bool DBGrid::focusField(const QString& fieldName)
{
    const int column = columnIndex(fieldName);
    if (column < 0 || !canFocus())
        return false;
    // Focus comes first, so the column handlers run with the grid already holding it.
    setFocus();
    setSelectedIndex(column);
    return true;
}

} // namespace platform::ui
