#pragma once

#include "ChangeLog.h"
#include "DataSource.h"
#include "FieldNames.h"
#include "Journal.h"
#include "RecordColumns.h"
#include "RecordSet.h"

#include <QVariantList>
#include <memory>
#include <vector>

namespace platform::data {

/// Where the record set stands; saved before each operation and put back when it is abandoned.
struct Cursor {
    RecordState state = RecordState::Inactive;
    int current = -1;      ///< row of the current record; while inserting, the new record's place
    int beforeInsert = -1; ///< current row to return to when an insert is cancelled
    bool bof = true;
    bool eof = true;
    QVariantList buffer;   ///< the record being inserted or edited
    QVariantList original; ///< while editing, the record as stored: what post compares with
};

struct RecordSet::Impl {
    explicit Impl(RecordSet& owner) : q(owner) {}

    RecordSet& q;
    QList<FieldDef> defs;
    FieldNames names;                            ///< of the defs, reset with them
    std::vector<std::unique_ptr<Field>> handles; ///< never shrinks, so handles stay valid
    bool persistent = false;
    RecordColumns rows; ///< one slot per field, calculated ones included
    quint64 nextId = 1;
    Journal journal;
    ChangeLog log{journal};
    Cursor cursor;
    QVariantList* calcRecord = nullptr; ///< set while the calculate-fields handler runs
    QList<DataSource*> sources;
    int controlsDisabled = 0;

    bool editing() const
    {
        return cursor.state == RecordState::Insert || cursor.state == RecordState::Edit;
    }
    bool hasCalculatedFields() const;
    QVariantList nullRecord() const { return QVariantList(defs.size()); }

    QVariant valueOf(int field) const;
    void write(int field, const QVariant& value);

    /// Runs an operation; when anything in it throws, puts everything back and rethrows.
    template <class Body> void atomically(Body&& body);

    void requireActive() const;
    void ensureHandles();
    void replaceContent(QList<FieldDef> newDefs, RecordColumns newRows);
    void insertRow(int at, const QVariantList& values, quint64 id);
    void eraseRow(int at);
    /// Erases the current row; the next becomes current, or the previous one at the end.
    void eraseCurrent();
    /// Writes the values of `after` that differ from `before`, the record as stored.
    void setChangedValues(int at, const QVariantList& before, const QVariantList& after);

    void fire(const Handler& handler)
    {
        if (handler)
            handler(q);
    }
    void calculate(QVariantList& record);
    void calculateRow(int row);
    void calculateCurrent();
    void notifyState();
    void notifyData();
    void notifyField(int field);
    /// Runs `reach` on every control bound to the set, unless the controls are disabled.
    template <class Reach> void eachLink(Reach&& reach);
    void browseMode(); ///< posts a pending insert or edit, as navigating does
    void scrolled();   ///< the current record changed
    void startInsert(bool atEnd);

private:
    void restored(RecordState stateBefore) noexcept;
};

template <class Body> void RecordSet::Impl::atomically(Body&& body)
{
    Cursor saved = cursor;
    const std::size_t mark = journal.open();
    try {
        body();
        journal.commit();
    } catch (...) {
        journal.rollback(mark);
        const RecordState stateBefore = cursor.state;
        cursor = std::move(saved);
        restored(stateBefore);
        throw;
    }
}

} // namespace platform::data
