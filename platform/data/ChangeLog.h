#pragma once

#include "DataPacket.h"
#include "Journal.h"

#include <QHash>
#include <QVariantList>
#include <vector>

namespace platform::data {

/// Pending changes of a record set, one entry per record, folded as they come:
/// an insert later modified stays one insert, an insert later deleted vanishes,
/// a modify later deleted becomes one delete of the original values.
class ChangeLog {
public:
    explicit ChangeLog(Journal& journal) : journal_(journal) {}

    int count() const { return s_.live; }
    void inserted(quint64 id, const QVariantList& row);
    void modified(quint64 id, const QVariantList& before, const QVariantList& after,
                  const QList<FieldDef>& defs);
    void removed(quint64 id, const QVariantList& row);
    /// The record's pending change is dropped, as if never made.
    void forget(quint64 id);
    void clear();

    /// The record as last loaded or merged; nullptr when not logged. Sets `inserted` for a
    /// record that exists only in the log (it has no original).
    const QVariantList* original(quint64 id, bool* inserted) const;

    ChangePacket packet(const QList<FieldDef>& defs) const;

private:
    struct Entry {
        Change::Op op = Change::Op::Insert;
        quint64 id = 0;
        QVariantList oldRow;
        QVariantList newRow;
        bool live = true;
    };
    struct State {
        std::vector<Entry> entries;
        QHash<quint64, int> byId; ///< live entries only
        int live = 0;
    };

    void append(Entry entry);
    void replace(int index, Entry entry);

    Journal& journal_;
    State s_;
};

/// True when both rows hold the same values in every data (not calculated) field.
bool sameData(const QList<FieldDef>& defs, const QVariantList& a, const QVariantList& b);

} // namespace platform::data
