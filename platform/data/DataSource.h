#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace platform::data {

class RecordSet;
enum class RecordState;

/// A control bound to a record set through a data source.
class DataLink {
public:
    virtual ~DataLink() = default;
    virtual void dataChanged() {} ///< current record, its values, or the rows changed
    /// One field of the current record was written (its index); by default as any change.
    virtual void fieldChanged(int field)
    {
        (void)field;
        dataChanged();
    }
    virtual void stateChanged() {} ///< the record set's state changed
    virtual void updateRecord() {} ///< write a pending control text into its field (before post)
    /// Take the input focus when this control shows the field; true when it did.
    virtual bool focusField(const QString& fieldName) { return false; }
};

/// Joins a record set to the controls bound to it and reports its state changes.
class DataSource {
public:
    explicit DataSource(QString name = {}, RecordSet* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    const QString& name() const { return name_; }
    RecordSet* dataSet() const { return dataSet_; }
    void setDataSet(RecordSet* dataSet);
    RecordState state() const; ///< Inactive when no record set

    void addLink(DataLink* link);
    void removeLink(DataLink* link);
    const QList<DataLink*>& links() const { return links_; }

    std::function<void(DataSource&)> onStateChange;

private:
    QString name_;
    RecordSet* dataSet_ = nullptr;
    QList<DataLink*> links_;
};

} // namespace platform::data
