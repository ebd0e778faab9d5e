#pragma once

#include "DataPacket.h"
#include "Field.h"
#include "FieldDef.h"

#include <QAnyStringView>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace platform::data {

class DataSource;

enum class RecordState { Inactive, Browse, Insert, Edit };

/// In-memory table: typed fields, records, a current record, a state, a change log and events.
///
/// A before- or after-handler that throws (platform::Abort or any error) abandons the operation:
/// state, current record, values and change log stay exactly as before it, and the exception
/// goes on to the caller.
class RecordSet {
public:
    using Handler = std::function<void(RecordSet&)>;

    explicit RecordSet(QString name = {});
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    const QString& name() const { return name_; }

    // --- fields --------------------------------------------------------------------------
    /// Declares a persistent field (only while inactive).
    Field& addField(const FieldDef& def);
    int fieldCount() const;
    Field& field(int index);
    Field& fieldByName(QAnyStringView name); ///< case-insensitive; platform::Error when absent
    Field* findField(QAnyStringView name);   ///< nullptr when absent
    bool hasPersistentFields() const;

    // --- content ---------------------------------------------------------------------------
    /// Replaces all records with the packet's, clears the change log, browses on the first
    /// record, reports a state change (also when it was browsing already) and fires
    /// after-scroll (even with no rows). With persistent fields the packet's
    /// values go to the fields of the same name; without, the packet's fields become the fields.
    void setData(const DataPacket& packet);
    void setData(DataPacket&& packet); ///< takes the rows over instead of sharing them
    DataPacket data() const;
    void createDataSet(); ///< empty and in browse, from the persistent fields
    void emptyDataSet();  ///< removes all records and the change log; keeps fields and state
    void close();         ///< inactive, no records, no change log
    bool active() const { return state() != RecordState::Inactive; }
    RecordState state() const;
    bool editing() const; ///< in insert or edit state: a change is being typed

    // --- navigation ----------------------------------------------------------------------
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount() const;
    int recNo() const; ///< 0-based index of the current record, -1 when none
    void moveTo(int row);
    bool locate(const QString& fieldName, const QVariant& value, bool caseInsensitive = false);

    // --- editing -------------------------------------------------------------------------
    void insert(); ///< new record at the current position
    void append(); ///< new record at the end
    void edit();   ///< on an empty record set starts an insert (insert handlers run)
    void post();   ///< bound controls write first, then before-post, write, after-post
    void cancel();
    void remove(); ///< deletes the current record (before- and after-delete)

    // --- change log ----------------------------------------------------------------------
    int changeCount() const;
    ChangePacket changePacket() const; ///< an insert later modified or deleted folds into one
    void mergeChangeLog();
    /// Puts the current record back as last loaded or merged, dropping its pending change; a
    /// record inserted since is removed. Nothing while the record is being edited.
    void revertRecord();

    // --- bound controls ------------------------------------------------------------------
    void disableControls(); ///< suspends updates of bound controls (nests)
    void enableControls();  ///< resumes them and refreshes the controls once
    bool controlsDisabled() const;
    const QList<DataSource*>& dataSources() const;

    /// Value or display text of any row for a grid; calculated fields are computed for it.
    QVariant valueAt(int row, int fieldIndex);
    QString displayTextAt(int row, int fieldIndex);

    // --- events --------------------------------------------------------------------------
    Handler beforeInsert, afterInsert, beforeEdit, beforePost, afterPost, beforeDelete, afterDelete,
        afterScroll, onCalcFields;

private:
    friend class Field;
    friend class DataSource;
    struct Impl;
    void load(QList<FieldDef> defs, RecordColumns rows);
    QString name_;
    std::unique_ptr<Impl> d;
};

} // namespace platform::data
