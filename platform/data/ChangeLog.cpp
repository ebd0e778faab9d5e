/*
 * Folds the edits of a record set into pending entries and turns the live ones into a packet for
 * the server. The editing methods find a record's entry through byId and change it only through
 * append() and replace(), which give the journal a step that undoes the change. These steps fit
 * together only when run newest first. An entry that falls away is marked dead but keeps its slot,
 * because byId and the undo steps refer to entries by index.
 */
#include "ChangeLog.h"

#include <algorithm>
#include <map>
#include <memory>

namespace platform::data {

// value() gives an invalid QVariant past the end of a row, so a short row can be compared without
// going out of range.
bool sameData(const QList<FieldDef>& defs, const QVariantList& a, const QVariantList& b)
{
    for (int i = 0; i < defs.size(); ++i)
        if (!defs[i].calculated && a.value(i) != b.value(i))
            return false;
    return true;
}

void ChangeLog::append(Entry entry)
{
    // The size before the push is the new entry's index: with three entries stored, the fourth
    // gets 3.
    s_.byId.insert(entry.id, int(s_.entries.size()));
    ++s_.live;
    s_.entries.push_back(std::move(entry));
    // Takes off the last entry without checking which it is, so later appends must have been
    // undone before.
    journal_.record([this] {
        s_.byId.remove(s_.entries.back().id);
        --s_.live;
        s_.entries.pop_back();
    });
}

void ChangeLog::replace(int index, Entry entry)
{
    Entry& slot = s_.entries[index];
    // Keeps a copy of the old entry and finds the slot again by index, as a reference could dangle
    // once the vector grows.
    journal_.record([this, index, old = slot] {
        Entry& current = s_.entries[index];
        s_.live += int(old.live) - int(current.live);
        if (old.live)
            s_.byId.insert(old.id, index);
        else
            s_.byId.remove(old.id);
        current = old;
    });
    // Counts the difference before the slot is overwritten: live to dead gives 0 - 1 = -1, and an
    // entry that stays live gives 0.
    s_.live += int(entry.live) - int(slot.live);
    if (entry.live)
        s_.byId.insert(entry.id, index);
    else
        s_.byId.remove(entry.id);
    slot = std::move(entry);
}

void ChangeLog::inserted(quint64 id, const QVariantList& row)
{
    append({Change::Op::Insert, id, {}, row});
}

void ChangeLog::modified(quint64 id, const QVariantList& before, const QVariantList& after,
                         const QList<FieldDef>& defs)
{
    const int index = s_.byId.value(id, -1);
    if (index < 0) {
        // A first edit that touched only calculated fields is not logged.
        if (!sameData(defs, before, after))
            append({Change::Op::Modify, id, before, after});
        return;
    }
    // Only the new row changes, so A to B and then B to C is kept as A to C. An insert stays an
    // insert even if the edits cancel out.
    Entry entry = s_.entries[index];
    entry.newRow = after;
    // edited back to what the server has: nothing left to send
    if (entry.op == Change::Op::Modify && sameData(defs, entry.oldRow, after))
        entry.live = false;
    replace(index, std::move(entry));
}

void ChangeLog::removed(quint64 id, const QVariantList& row)
{
    const int index = s_.byId.value(id, -1);
    if (index < 0) {
        append({Change::Op::Delete, id, row, {}});
        return;
    }
    Entry entry = s_.entries[index];
    if (entry.op == Change::Op::Insert)
        entry.live = false;
    else
        entry = {Change::Op::Delete, id, entry.oldRow, {}};
    replace(index, std::move(entry));
}

void ChangeLog::forget(quint64 id)
{
    const int index = s_.byId.value(id, -1);
    if (index < 0)
        return;
    Entry entry = s_.entries[index];
    entry.live = false;
    replace(index, std::move(entry));
}

void ChangeLog::clear()
{
    if (s_.entries.empty())
        return;
    // Moved into shared storage, so that the undo step holds the rows without copying them.
    auto saved = std::make_shared<State>(std::move(s_));
    // Needed after the move, which leaves the live count at its old value.
    s_ = State{};
    journal_.record([this, saved] { s_ = std::move(*saved); });
}

// The pointer leads into the log's storage and holds only until the log next changes. For an
// inserted record it is not null but points to an empty row, so callers must look at the flag.
const QVariantList* ChangeLog::original(quint64 id, bool* inserted) const
{
    *inserted = false;
    const int index = s_.byId.value(id, -1);
    if (index < 0)
        return nullptr;
    const Entry& entry = s_.entries[index];
    *inserted = entry.op == Change::Op::Insert;
    return &entry.oldRow;
}

namespace {

/// Data fields in name order, so that maps fill from the end without searching.
QList<int> columnsByName(const QList<FieldDef>& defs)
{
    QList<int> columns;
    for (int i = 0; i < defs.size(); ++i)
        if (!defs[i].calculated)
            columns.append(i);
    // The same string order as the map keys, which lets each insertion at the end succeed at once.
    std::sort(columns.begin(), columns.end(),
              [&](int a, int b) { return defs[a].name < defs[b].name; });
    return columns;
}

const QVariant& valueAt(const QVariantList& row, int i)
{
    // Static because the function returns a reference, which must outlive the call.
    static const QVariant null;
    return i < row.size() ? row[i] : null;
}

// built as a std::map filled from its end, which QVariantMap then takes over without a copy
QVariantMap toMap(const QList<FieldDef>& defs, const QList<int>& columns, const QVariantList& row)
{
    std::map<QString, QVariant> map;
    for (int i : columns)
        map.emplace_hint(map.cend(), defs[i].name, valueAt(row, i));
    return QVariantMap(std::move(map));
}

// With before A=1, B=2 and after A=1, B=3, the result holds only B=3.
QVariantMap changedValues(const QList<FieldDef>& defs, const QList<int>& columns,
                          const QVariantList& before, const QVariantList& after)
{
    std::map<QString, QVariant> map;
    for (int i : columns)
        if (valueAt(before, i) != valueAt(after, i))
            map.emplace_hint(map.cend(), defs[i].name, valueAt(after, i));
    return QVariantMap(std::move(map));
}

} // namespace

ChangePacket ChangeLog::packet(const QList<FieldDef>& defs) const
{
    ChangePacket packet;
    for (const FieldDef& def : defs)
        if (!def.calculated)
            packet.fields.append(def);
    const QList<int> columns = columnsByName(defs);
    packet.changes.reserve(s_.live);
    // Changes go out in the order their records were first logged; a later edit does not move an
    // entry back.
    for (const Entry& entry : s_.entries) {
        if (!entry.live)
            continue;
        Change change;
        change.op = entry.op;
        switch (entry.op) {
        case Change::Op::Insert:
            change.newValues = toMap(defs, columns, entry.newRow);
            break;
        case Change::Op::Modify:
            change.oldValues = toMap(defs, columns, entry.oldRow);
            change.newValues = changedValues(defs, columns, entry.oldRow, entry.newRow);
            break;
        case Change::Op::Delete:
            change.oldValues = toMap(defs, columns, entry.oldRow);
            break;
        }
        packet.changes.append(std::move(change));
    }
    return packet;
}

} // namespace platform::data
