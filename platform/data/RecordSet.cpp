/*
 * Keeps a set's rows, cursor, edit buffer and change log in step, and tells bound links and
 * handlers when they change. setData fills the rows; edit or an insert prepares a record in the
 * cursor's buffer; post writes that buffer to the rows and the log, and cancel drops it. The
 * loading, moving and editing operations run inside atomically and give the journal steps that
 * undo row changes, so an error from a handler can take the set back. Moving the cursor posts an
 * open edit first. A running field calculation diverts reads and writes to its own record.
 */
#include "RecordSet.h"

#include "Abort.h"
#include "FieldText.h"
#include "RecordSetImpl.h"

#include <QHash>
#include <algorithm>

namespace platform::data {

namespace {

QString quoted(const QString& name)
{
    // The space before the quote belongs to the result, so a message reads well with or without a
    // name: `registros "X" não` or `registros não`.
    return name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name);
}

// Fields must agree in order, type and name, letter case aside: ID, Name matches a packet's id,
// name but not name, id. One calculated field is enough to fail, because its column has to be left
// null instead of filled.
bool sameLayout(const QList<FieldDef>& defs, const QList<FieldDef>& packetFields)
{
    if (defs.size() != packetFields.size())
        return false;
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].calculated || defs[i].type != packetFields[i].type ||
            defs[i].name.compare(packetFields[i].name, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// the packet column of each field: -1 for a calculated one, or one the packet lacks
QList<int> sourceColumns(const QList<FieldDef>& defs, const DataPacket& packet)
{
    // For fields A, B (calculated) and C, a packet with the columns C, A gives {1, -1, 0}.
    QList<int> source(defs.size(), -1);
    for (int f = 0; f < defs.size(); ++f)
        if (!defs[f].calculated)
            source[f] = packet.fieldIndex(defs[f].name);
    return source;
}

// whether every field takes its column's values as they are
bool sameTypes(const QList<FieldDef>& defs, const QList<FieldDef>& packetFields,
               const QList<int>& source)
{
    // A field without a column is passed over: it will be null in every record, which suits any
    // type.
    for (int f = 0; f < defs.size(); ++f)
        if (source[f] >= 0 && packetFields[source[f]].type != defs[f].type)
            return false;
    return true;
}

bool matches(const QVariant& stored, const QVariant& wanted, FieldType type, bool caseInsensitive)
{
    // Null equals only null, so looking for an empty text or a zero does not stop at a record
    // without a value.
    if (wanted.isNull() || stored.isNull())
        return wanted.isNull() && stored.isNull();
    if (type == FieldType::String)
        return stored.toString().compare(wanted.toString(), caseInsensitive
                                                                ? Qt::CaseInsensitive
                                                                : Qt::CaseSensitive) == 0;
    // The two are compared as QVariants, so the caller must have converted `wanted` to the field's
    // type.
    return stored == wanted;
}

} // namespace

// --- Impl ------------------------------------------------------------------------------------

bool RecordSet::Impl::hasCalculatedFields() const
{
    return std::any_of(defs.cbegin(), defs.cend(),
                       [](const FieldDef& def) { return def.calculated; });
}

QVariant RecordSet::Impl::valueOf(int field) const
{
    // The record under calculation comes before the cursor, since it may be a row other than the
    // current one. After it comes the buffer of an open edit, then the stored row; with no current
    // row the value is empty.
    if (calcRecord)
        return (*calcRecord)[field];
    if (editing())
        return cursor.buffer[field];
    if (cursor.current >= 0 && cursor.current < rows.size())
        return rows.value(cursor.current, field);
    return {};
}

void RecordSet::Impl::write(int field, const QVariant& value)
{
    // A calculation's results go to its record without telling the links; the code that started it
    // tells them when needed.
    if (calcRecord) {
        (*calcRecord)[field] = value;
        return;
    }
    // Nothing here checks that an edit is open: the buffer must already hold an entry for each
    // field.
    cursor.buffer[field] = value;
    notifyField(field);
}

void RecordSet::Impl::requireActive() const
{
    if (cursor.state == RecordState::Inactive)
        throw Error(
            QStringLiteral("O conjunto de registros%1 não está aberto.").arg(quoted(q.name())));
}

void RecordSet::Impl::ensureHandles()
{
    // Handles are made by position and are not removed when the fields become fewer, so there can
    // be more of them than fields. Each Field has its own allocation and stays where it is while
    // the list grows.
    while (handles.size() < std::size_t(defs.size()))
        handles.push_back(std::make_unique<Field>(q, int(handles.size())));
}

// Both parameters are taken by value, so a caller may pass the set's own `defs`: the copy exists
// before the member is moved from.
void RecordSet::Impl::replaceContent(QList<FieldDef> newDefs, RecordColumns newRows)
{
    // The old fields and rows move into holders owned by the undo step, which can put them back
    // without the rows ever being copied.
    auto savedDefs = std::make_shared<QList<FieldDef>>(std::move(defs));
    auto savedRows = std::make_shared<RecordColumns>(std::move(rows));
    journal.record([this, savedDefs, savedRows] {
        defs = std::move(*savedDefs);
        names.reset(defs);
        rows = std::move(*savedRows);
    });
    defs = std::move(newDefs);
    names.reset(defs);
    rows = std::move(newRows);
    ensureHandles();
    // The log's entries go by the ids of the rows just replaced, so they cannot stay.
    log.clear();
}

void RecordSet::Impl::insertRow(int at, const QVariantList& values, quint64 id)
{
    rows.insert(at, values, id);
    // Recorded once the insertion has succeeded; had it thrown, there would be no row to take out
    // again.
    journal.record([this, at] { rows.erase(at); });
}

void RecordSet::Impl::eraseRow(int at)
{
    // The values and the id are read before the row goes. Undoing puts it back under the same id,
    // the key by which the change log knows it.
    journal.record(
        [this, at, values = rows.row(at), id = rows.id(at)] { rows.insert(at, values, id); });
    rows.erase(at);
}

void RecordSet::Impl::eraseCurrent()
{
    eraseRow(cursor.current);
    const int count = rows.size();
    // The cursor keeps its number and so lands on the following row. With three rows, erasing row
    // 1 leaves current 1 and eof false; erasing row 2 leaves a count of 2, so eof is set and
    // current drops to 1. Erasing the only row gives -1 with both bof and eof set.
    cursor.eof = cursor.current >= count;
    cursor.bof = count == 0;
    cursor.current = std::min(cursor.current, count - 1);
}

void RecordSet::Impl::setChangedValues(int at, const QVariantList& before,
                                       const QVariantList& after)
{
    // `before` must be what the row holds now, as the undo steps write it back. Unchanged fields
    // are neither written nor recorded.
    for (int field = 0; field < defs.size(); ++field) {
        if (before[field] == after[field])
            continue;
        journal.record([this, at, field, old = before[field]] { rows.setValue(at, field, old); });
        rows.setValue(at, field, after[field]);
    }
}

void RecordSet::Impl::calculate(QVariantList& record)
{
    if (!q.onCalcFields || !hasCalculatedFields())
        return;
    // Cleared first, so that a field the handler leaves alone ends up null and not with the result
    // of an earlier calculation.
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].calculated)
            record[i] = QVariant();
    // Puts the previous record back on leaving, also when the handler throws. Calculations can
    // nest: a handler that asks valueAt for a calculated field of another row starts a second one,
    // after which the first must go on with its own record.
    struct Scope {
        QVariantList*& slot;
        QVariantList* before;
        ~Scope() { slot = before; }
    } scope{calcRecord, calcRecord};
    calcRecord = &record;
    q.onCalcFields(q);
}

void RecordSet::Impl::calculateRow(int row)
{
    if (!q.onCalcFields || !hasCalculatedFields())
        return;
    // The handler works on a copy and only calculated fields are written back, so anything it
    // writes to another field is dropped.
    QVariantList record = rows.row(row);
    calculate(record);
    // derived values: not part of what rollback restores
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].calculated)
            rows.setValue(row, i, record[i]);
}

void RecordSet::Impl::calculateCurrent()
{
    // The edit is tested first because during an insert `current` can equal the row count and name
    // no stored row.
    if (editing())
        calculate(cursor.buffer);
    else if (cursor.current >= 0)
        calculateRow(cursor.current);
}

// The loops walk a copy of the source list, so a handler that binds or unbinds a source does not
// change the list under them. disableControls silences the links only; each source's onStateChange
// still runs.
void RecordSet::Impl::notifyState()
{
    // the controls first: a state handler that moves the focus must find them showing the
    // new state, not a text typed for the old one
    for (DataSource* source : QList<DataSource*>(sources)) {
        if (!controlsDisabled)
            for (DataLink* link : source->links())
                link->stateChanged();
        if (source->onStateChange)
            source->onStateChange(*source);
    }
}

template <class Reach> void RecordSet::Impl::eachLink(Reach&& reach)
{
    if (controlsDisabled)
        return;
    for (DataSource* source : QList<DataSource*>(sources))
        for (DataLink* link : source->links())
            reach(*link);
}

void RecordSet::Impl::notifyData()
{
    eachLink([](DataLink& link) { link.dataChanged(); });
}

void RecordSet::Impl::notifyField(int field)
{
    eachLink([field](DataLink& link) { link.fieldChanged(field); });
}

void RecordSet::Impl::browseMode()
{
    // An open edit is posted, not dropped. If the post fails, its error also stops the operation
    // that asked for browsing.
    if (editing())
        q.post();
}

void RecordSet::Impl::scrolled()
{
    // Calculated fields come first so that links and handlers read fresh values; the caller must
    // have placed the cursor already.
    calculateCurrent();
    notifyData();
    fire(q.afterScroll);
}

void RecordSet::Impl::restored(RecordState stateBefore) noexcept
{
    // controls may have shown the abandoned change; their own errors must not hide the first one
    try {
        // The state is announced only if it differs from the one given, the data in either case,
        // since values may have gone back without a change of state.
        if (stateBefore != cursor.state)
            notifyState();
        notifyData();
    } catch (...) {
    }
}

// --- fields ----------------------------------------------------------------------------------

RecordSet::RecordSet(QString name) : name_(std::move(name)), d(std::make_unique<Impl>(*this)) {}

RecordSet::~RecordSet()
{
    // The sources can outlive the set, so each is told to let go of it. A copy of the list is
    // walked because letting go may change the original.
    for (DataSource* source : QList<DataSource*>(d->sources))
        source->setDataSet(nullptr);
}

Field& RecordSet::addField(const FieldDef& def)
{
    if (active())
        throw Error(QStringLiteral("Os campos do conjunto de registros%1 só podem ser definidos "
                                   "com ele fechado.")
                        .arg(quoted(name_)));
    // The first field defined here replaces definitions that came from a packet; from then on
    // loads keep these fields and fit the packet to them.
    if (!d->persistent)
        d->defs.clear();
    d->persistent = true;
    d->defs.append(def);
    d->names.reset(d->defs);
    d->ensureHandles();
    // Indexed by the field count and not taken from the end: an earlier, wider set may have left
    // more handles than there are fields now.
    return *d->handles[d->defs.size() - 1];
}

int RecordSet::fieldCount() const
{
    return int(d->defs.size());
}

Field& RecordSet::field(int index)
{
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("O conjunto de registros%1 não tem o campo de número %2.")
                        .arg(quoted(name_))
                        .arg(index));
    return *d->handles[index];
}

Field* RecordSet::findField(QAnyStringView name)
{
    const int index = d->names.indexOf(d->defs, name);
    return index < 0 ? nullptr : d->handles[index].get();
}

Field& RecordSet::fieldByName(QAnyStringView name)
{
    if (Field* found = findField(name))
        return *found;
    throw Error(QStringLiteral("Campo \"%1\" não encontrado no conjunto de registros%2.")
                    .arg(name.toString(), quoted(name_)));
}

bool RecordSet::hasPersistentFields() const
{
    return d->persistent;
}

// --- content ---------------------------------------------------------------------------------

void RecordSet::setData(const DataPacket& packet)
{
    // The other overload empties the packet as it loads, so it is given a copy and the caller's
    // stays whole.
    setData(DataPacket(packet));
}

void RecordSet::setData(DataPacket&& packet)
{
    if (packet.columns) {
        // the reader built them as the set keeps them: taken over whole when the layout is the
        // set's, by column when each field finds its column of the same type
        QList<FieldDef> defs = d->persistent ? d->defs : packet.fields;
        // Without persistent fields the set takes the packet's own, so the layouts agree without a
        // comparison.
        const bool same = !d->persistent || sameLayout(defs, packet.fields);
        const QList<int> source = same ? QList<int>{} : sourceColumns(defs, packet);
        // values of another type are converted one by one
        if (!same && !sameTypes(defs, packet.fields, source)) {
            setData(packet.inRows());
            return;
        }
        // made by the reader as non-const; moved when no other packet holds it
        RecordColumns rows = packet.columns.use_count() == 1
                                 ? std::move(const_cast<RecordColumns&>(*packet.columns))
                                 : RecordColumns(*packet.columns);
        packet.columns.reset();
        if (!same)
            rows = RecordColumns(defs, std::move(rows), source);
        // The ids that came with the columns are replaced by the set's own: with nextId 10, three
        // rows become 10, 11 and 12, and nextId goes to 13.
        rows.renumber(d->nextId);
        d->nextId += quint64(rows.size());
        load(std::move(defs), std::move(rows));
        return;
    }
    // All rows are checked before anything is loaded, so a malformed packet leaves the set's
    // content as it was. The message counts rows from 1.
    for (int r = 0; r < packet.rows.size(); ++r)
        if (packet.rows[r].size() != packet.fields.size())
            throw Error(
                QStringLiteral("Pacote de dados inválido: a linha %1 tem %2 valores para %3 "
                               "campos.")
                    .arg(r + 1)
                    .arg(packet.rows[r].size())
                    .arg(packet.fields.size()));

    QList<FieldDef> defs = d->persistent ? d->defs : packet.fields;
    RecordColumns rows(defs);
    rows.reserve(int(packet.rows.size()));
    if (!d->persistent || sameLayout(defs, packet.fields)) {
        for (QVariantList& row : packet.rows) {
            rows.append(row, d->nextId++);
            row = QVariantList(); // the packet's copy goes as the set's grows
        }
    } else {
        const QList<int> source = sourceColumns(defs, packet);
        for (const QVariantList& row : packet.rows) {
            QVariantList values(defs.size());
            for (int f = 0; f < defs.size(); ++f) {
                const int column = source[f];
                // A calculated field, or one the packet lacks, keeps the empty value it was
                // created with and is stored as null.
                if (column < 0)
                    continue;
                // Only a differing type is converted: the text "12" for a Float field is stored as
                // 12.0.
                values[f] = packet.fields[column].type == defs[f].type
                                ? row[column]
                                : asFieldType(row[column], defs[f].type);
            }
            rows.append(values, d->nextId++);
        }
    }
    load(std::move(defs), std::move(rows));
}

void RecordSet::load(QList<FieldDef> defs, RecordColumns rows)
{
    d->atomically([&] {
        d->replaceContent(std::move(defs), std::move(rows));
        // Read after replaceContent, as it depends on the new rows. The set opens on row 0 with
        // bof set; an empty one has current -1 and stands at both ends.
        d->cursor =
            Cursor{RecordState::Browse, d->rows.empty() ? -1 : 0, -1, true, d->rows.empty(), {}};
        d->calculateCurrent();
        // a load closes and reopens the set even when it was browsing: what depends on the
        // state must see the new rows
        d->notifyState();
        d->notifyData();
        d->fire(afterScroll);
    });
}

DataPacket RecordSet::data() const
{
    DataPacket packet;
    QList<int> columns;
    // Calculated fields are left out. Values come from the stored rows, so an edit not yet posted
    // is missing from the packet.
    for (int i = 0; i < d->defs.size(); ++i)
        if (!d->defs[i].calculated) {
            packet.fields.append(d->defs[i]);
            columns.append(i);
        }
    packet.rows.reserve(d->rows.size());
    for (int row = 0; row < d->rows.size(); ++row) {
        QVariantList values;
        values.reserve(columns.size());
        for (int column : columns)
            values.append(d->rows.value(row, column));
        packet.rows.append(std::move(values));
    }
    return packet;
}

void RecordSet::createDataSet()
{
    if (active())
        throw Error(QStringLiteral("O conjunto de registros%1 já está aberto.").arg(quoted(name_)));
    if (d->defs.isEmpty())
        throw Error(QStringLiteral("O conjunto de registros%1 não tem campos definidos.")
                        .arg(quoted(name_)));
    d->atomically([&] {
        d->replaceContent(d->defs, RecordColumns(d->defs));
        d->cursor = Cursor{RecordState::Browse, -1, -1, true, true, {}};
        d->notifyState();
        d->notifyData();
        d->fire(afterScroll);
    });
}

void RecordSet::emptyDataSet()
{
    d->requireActive();
    d->atomically([&] {
        // Kept because the cursor is overwritten below: the state is announced only if it was not
        // Browse, and afterScroll fires only if there was a current record. An open edit is
        // dropped, not posted.
        const Cursor before = d->cursor;
        d->replaceContent(d->defs, RecordColumns(d->defs));
        d->cursor = Cursor{RecordState::Browse, -1, -1, true, true, {}};
        if (before.state != RecordState::Browse)
            d->notifyState();
        d->notifyData();
        if (before.current >= 0)
            d->fire(afterScroll);
    });
}

void RecordSet::close()
{
    if (!active())
        return;
    d->atomically([&] {
        // Fields defined through addField survive closing; those taken from a packet go with its
        // rows. An open edit is dropped without being posted.
        QList<FieldDef> kept = d->persistent ? d->defs : QList<FieldDef>{};
        RecordColumns none(kept);
        d->replaceContent(std::move(kept), std::move(none));
        d->cursor = Cursor{};
        d->notifyState();
        d->notifyData();
    });
}

RecordState RecordSet::state() const
{
    return d->cursor.state;
}

bool RecordSet::editing() const
{
    return d->editing();
}

// --- navigation ------------------------------------------------------------------------------

void RecordSet::first()
{
    d->requireActive();
    d->atomically([&] {
        // Posting comes before the rows are counted, so a record just inserted is included.
        d->browseMode();
        const bool empty = d->rows.empty();
        d->cursor.current = empty ? -1 : 0;
        d->cursor.bof = true;
        d->cursor.eof = empty;
        d->scrolled();
    });
}

void RecordSet::last()
{
    d->requireActive();
    d->atomically([&] {
        d->browseMode();
        // An empty set gives 0 - 1, the -1 that stands for no current record.
        d->cursor.current = d->rows.size() - 1;
        d->cursor.bof = d->rows.empty();
        d->cursor.eof = true;
        d->scrolled();
    });
}

void RecordSet::next()
{
    d->requireActive();
    d->atomically([&] {
        d->browseMode();
        Cursor& c = d->cursor;
        if (c.current + 1 < d->rows.size()) {
            ++c.current;
            c.bof = c.eof = false;
            d->scrolled();
        } else {
            // Past the last row the cursor stays and only eof changes, without afterScroll. With
            // three rows, next() on row 2 keeps current 2 and sets eof, so a loop that runs until
            // eof visits each row once.
            c.eof = true;
        }
    });
}

void RecordSet::prior()
{
    d->requireActive();
    d->atomically([&] {
        d->browseMode();
        Cursor& c = d->cursor;
        if (c.current > 0) {
            --c.current;
            c.bof = c.eof = false;
            d->scrolled();
        } else {
            // The counterpart of next(): on row 0, or with no rows, only bof is set.
            c.bof = true;
        }
    });
}

bool RecordSet::eof() const
{
    return d->cursor.eof;
}
bool RecordSet::bof() const
{
    return d->cursor.bof;
}
bool RecordSet::isEmpty() const
{
    return d->rows.empty();
}
int RecordSet::recordCount() const
{
    return d->rows.size();
}
int RecordSet::recNo() const
{
    // Counts from 0, with -1 for no record, while the error messages count from 1. During an
    // insert it is the place the new record will take.
    return d->cursor.current;
}

void RecordSet::moveTo(int row)
{
    d->requireActive();
    d->atomically([&] {
        d->browseMode();
        // Checked after the post, which can add a row and so make a position valid.
        if (row < 0 || row >= d->rows.size())
            throw Error(QStringLiteral("O conjunto de registros%1 não tem o registro %2.")
                            .arg(quoted(name_))
                            .arg(row + 1));
        // Staying on the same row is no move: bof and eof keep their values and afterScroll does
        // not fire.
        if (row == d->cursor.current)
            return;
        d->cursor.current = row;
        d->cursor.bof = d->cursor.eof = false;
        d->scrolled();
    });
}

bool RecordSet::locate(const QString& fieldName, const QVariant& value, bool caseInsensitive)
{
    d->requireActive();
    const Field& target = fieldByName(fieldName);
    const int column = target.index();
    const FieldType type = target.type();
    // Converted once, to compare like with like in each row. Texts need no conversion, since
    // matches() takes both sides as strings, and a null stays null.
    const QVariant wanted =
        type == FieldType::String || value.isNull() ? value : asFieldType(value, type);
    bool found = false;
    d->atomically([&] {
        d->browseMode();
        // The search starts at the first row wherever the cursor is, and stops at the first match.
        // Without a match the cursor does not move, though an open edit has been posted.
        // Calculated fields are compared as last stored, without recalculating them.
        for (int row = 0; row < d->rows.size(); ++row) {
            if (matches(d->rows.value(row, column), wanted, type, caseInsensitive)) {
                found = true;
                d->cursor.current = row;
                d->cursor.bof = d->cursor.eof = false;
                d->scrolled();
                return;
            }
        }
    });
    return found;
}

// --- editing ---------------------------------------------------------------------------------

void RecordSet::Impl::startInsert(bool atEnd)
{
    RecordSet& set = q;
    Impl& d = *this;
    d.atomically([&] {
        d.browseMode();
        d.fire(set.beforeInsert);
        Cursor& c = d.cursor;
        // Remembered so that cancel() can return to the record that was current.
        c.beforeInsert = c.current;
        // With three rows, append() places the new record at 3, while insert() on row 1 keeps 1
        // and goes before that row. No row is stored until post(); until then the record exists
        // only in the buffer.
        c.current = atEnd || c.current < 0 ? int(d.rows.size()) : c.current;
        c.state = RecordState::Insert;
        c.bof = c.eof = false;
        c.buffer = d.nullRecord();
        d.calculate(c.buffer);
        d.notifyState();
        d.notifyData();
        d.fire(set.afterInsert);
        d.fire(set.afterScroll);
    });
}

void RecordSet::insert()
{
    d->requireActive();
    d->startInsert(false);
}

void RecordSet::append()
{
    d->requireActive();
    d->startInsert(true);
}

void RecordSet::edit()
{
    d->requireActive();
    if (d->editing())
        return;
    // With no row to copy there is nothing to edit, so the call becomes an insert.
    if (d->rows.empty()) {
        insert();
        return;
    }
    d->atomically([&] {
        d->fire(beforeEdit);
        // Copied after beforeEdit, so the handler's own changes to the set are included. post()
        // compares the buffer with `original` to find the fields that changed.
        d->cursor.original = d->rows.row(d->cursor.current);
        d->cursor.buffer = d->cursor.original;
        d->cursor.state = RecordState::Edit;
        d->notifyState();
    });
}

void RecordSet::post()
{
    d->requireActive();
    if (!d->editing())
        return;
    d->atomically([&] {
        // The links go before beforePost, so that what they write to the record is seen by the
        // handler and posted with the rest. Unlike eachLink, this also runs while controls are
        // disabled.
        for (DataSource* source : QList<DataSource*>(d->sources))
            for (DataLink* link : source->links())
                link->updateRecord();
        d->fire(beforePost);
        // a handler that ended the edit itself (cancelled, posted, emptied or reloaded the set)
        // left no record to write: the whole post is undone
        if (!d->editing())
            throw Error(
                QStringLiteral(
                    "O registro do conjunto%1 deixou de estar em edição enquanto era gravado.")
                    .arg(quoted(name())));
        Cursor& c = d->cursor;
        if (c.state == RecordState::Insert) {
            // The row and its log entry share this id, by which revertRecord later finds the entry
            // whatever the row's position.
            const quint64 id = d->nextId++;
            d->insertRow(c.current, c.buffer, id);
            d->log.inserted(id, c.buffer);
        } else {
            d->setChangedValues(c.current, c.original, c.buffer);
            d->log.modified(d->rows.id(c.current), c.original, c.buffer, d->defs);
        }
        // The state changes before calculateCurrent, which would otherwise work on the buffer, now
        // cleared, instead of the stored row.
        c.state = RecordState::Browse;
        c.buffer.clear();
        c.original.clear();
        d->calculateCurrent();
        d->notifyState();
        d->notifyData();
        d->fire(afterPost);
    });
}

void RecordSet::cancel()
{
    if (!d->editing())
        return;
    d->atomically([&] {
        Cursor& c = d->cursor;
        const bool wasInsert = c.state == RecordState::Insert;
        c.state = RecordState::Browse;
        c.buffer.clear();
        c.original.clear();
        if (wasInsert) {
            // Returns to the record left by the insert, limited to the last row. In an empty set
            // both sides are -1. A cancelled edit never moved the cursor, so that case skips this
            // and afterScroll.
            c.current = std::min(c.beforeInsert, d->rows.size() - 1);
            c.bof = c.eof = d->rows.empty();
        }
        d->calculateCurrent();
        d->notifyState();
        d->notifyData();
        if (wasInsert)
            d->fire(afterScroll);
    });
}

void RecordSet::remove()
{
    d->requireActive();
    // A record being inserted is in no row yet, so dropping it is a cancel and leaves no trace in
    // the log.
    if (d->cursor.state == RecordState::Insert) {
        cancel();
        return;
    }
    if (d->rows.empty())
        throw Error(QStringLiteral("Não há registro para excluir no conjunto de registros%1.")
                        .arg(quoted(name_)));
    d->atomically([&] {
        d->fire(beforeDelete);
        Cursor& c = d->cursor;
        const bool wasEditing = c.state == RecordState::Edit;
        // Logged before the erase, while the row can still be read. The values are the stored
        // ones, so changes in an open edit do not reach the log.
        d->log.removed(d->rows.id(c.current), d->rows.row(c.current));
        d->eraseCurrent();
        c.state = RecordState::Browse;
        c.buffer.clear();
        c.original.clear();
        if (wasEditing)
            d->notifyState();
        d->calculateCurrent();
        d->notifyData();
        d->fire(afterDelete);
        d->fire(afterScroll);
    });
}

// --- change log ------------------------------------------------------------------------------

int RecordSet::changeCount() const
{
    return d->log.count();
}

ChangePacket RecordSet::changePacket() const
{
    return d->log.packet(d->defs);
}

void RecordSet::revertRecord()
{
    d->requireActive();
    Cursor& c = d->cursor;
    // An open edit is left for cancel(); only a posted change is reverted here.
    if (d->editing() || c.current < 0)
        return;
    const quint64 id = d->rows.id(c.current);
    bool inserted = false;
    const QVariantList* original = d->log.original(id, &inserted);
    if (!original)
        return;
    d->atomically([&] {
        // An inserted row has no earlier values to return to, so it is erased and the cursor moves
        // as after a deletion.
        if (inserted)
            d->eraseCurrent();
        else
            d->setChangedValues(c.current, d->rows.row(c.current), *original);
        // `original` is a pointer obtained from the log, so its entry is dropped only after the
        // values are back in the row.
        d->log.forget(id);
        d->calculateCurrent();
        d->notifyData();
        if (inserted)
            d->fire(afterScroll);
    });
}

void RecordSet::mergeChangeLog()
{
    // The rows keep their values, which become the starting point for later changes; revertRecord
    // no longer has anything to go back to.
    d->atomically([&] { d->log.clear(); });
}

// --- bound controls --------------------------------------------------------------------------

void RecordSet::disableControls()
{
    ++d->controlsDisabled;
}

void RecordSet::enableControls()
{
    // Calls nest: after two disables the first enable goes from 2 to 1 and returns, the second
    // reaches 0 and refreshes. One call too many finds 0 and does nothing.
    if (d->controlsDisabled == 0 || --d->controlsDisabled > 0)
        return;
    // The links were told nothing in the meantime, so each gets both the state and the data.
    d->eachLink([](DataLink& link) {
        link.stateChanged();
        link.dataChanged();
    });
}

bool RecordSet::controlsDisabled() const
{
    return d->controlsDisabled > 0;
}

const QList<DataSource*>& RecordSet::dataSources() const
{
    return d->sources;
}

QVariant RecordSet::valueAt(int row, int fieldIndex)
{
    const Cursor& c = d->cursor;
    const bool inserting = c.state == RecordState::Insert;
    // Rows are numbered as shown, so a record being inserted counts as one of them.
    const int shown = d->rows.size() + (inserting ? 1 : 0);
    if (row < 0 || row >= shown || fieldIndex < 0 || fieldIndex >= fieldCount())
        throw Error(QStringLiteral("O conjunto de registros%1 não tem o registro %2, campo %3.")
                        .arg(quoted(name_))
                        .arg(row + 1)
                        .arg(fieldIndex + 1));
    const bool calculated = d->defs[fieldIndex].calculated;
    if (d->editing() && row == c.current) {
        // Calculated on each read, because moving the cursor calculates just the current row and
        // the others may hold old results.
        if (calculated)
            d->calculate(d->cursor.buffer);
        return c.buffer[fieldIndex];
    }
    // Rows below the new record are shown one place further down. With three rows and an insert at
    // 1, shown row 0 is stored row 0, row 1 is the buffer, and rows 2 and 3 are stored rows 1 and
    // 2.
    const int stored = inserting && row > c.current ? row - 1 : row;
    if (calculated)
        d->calculateRow(stored);
    return d->rows.value(stored, fieldIndex);
}

QString RecordSet::displayTextAt(int row, int fieldIndex)
{
    // valueAt comes first because its range check also covers the index used on `defs` below.
    const QVariant value = valueAt(row, fieldIndex);
    return fieldDisplayText(d->defs[fieldIndex], value);
}

QVariant asFieldType(const QVariant& value, FieldType type)
{
    // Null stays null; the conversions below would turn it into an empty text, 0.0 or false. A
    // text that is no number, such as "abc", becomes 0.0 for a Float field.
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::String:
        return value.toString();
    case FieldType::Float:
        return value.toDouble();
    case FieldType::DateTime:
        return value.toDateTime();
    case FieldType::Boolean:
        return value.toBool();
    }
    return {};
}

} // namespace platform::data
