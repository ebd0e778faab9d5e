#pragma once

#include "FieldDef.h"

#include <QDateTime>
#include <QList>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace platform::data {

/// The records of a record set kept by field, each field's values in one typed array (texts in
/// one block of characters, numbers as doubles, a bit for each null) instead of a QVariant per
/// value: a long list takes a fraction of the memory. Values go in and come out as QVariants of
/// the field's type (asFieldType); each record also keeps its identity in the change log.
class RecordColumns {
public:
    RecordColumns() = default;
    explicit RecordColumns(const QList<FieldDef>& defs);
    /// The records of `from` laid out as `defs`: field f takes `from`'s column `source[f]`,
    /// which holds values of f's type, and a field whose source is -1 is null in every record.
    RecordColumns(const QList<FieldDef>& defs, RecordColumns from, const QList<int>& source);

    int size() const { return int(ids_.size()); }
    bool empty() const { return ids_.empty(); }
    void reserve(int rows);

    QVariant value(int row, int field) const;
    QVariantList row(int row) const;
    quint64 id(int row) const { return ids_[std::size_t(row)]; }

    void append(const QVariantList& values, quint64 id);
    void insert(int at, const QVariantList& values, quint64 id);
    void erase(int at);
    void setValue(int row, int field, const QVariant& value);
    /// Each record's identity from `first` on, in order, as a record set takes the records.
    void renumber(quint64 first);

    // A record built a field at a time (a reader filling the set from its text): one value for
    // each field in order, then endRecord().
    void appendNull(int field);
    void appendText(int field, QLatin1StringView text);
    void appendText(int field, QStringView text);
    void appendRepeat(int field); ///< the value of the record above, which must exist
    void appendNumber(int field, double value);
    void appendMoment(int field, const QDateTime& value);
    void appendFlag(int field, bool value);
    void endRecord(quint64 id) { ids_.push_back(id); }

private:
    struct Span {
        quint32 offset = 0;
        quint32 length = 0;
    };
    struct Column {
        FieldType type = FieldType::String;
        std::vector<bool> nulls;
        std::vector<Span> texts; ///< String: where each value lies in `characters`
        std::vector<char16_t> characters;
        std::vector<double> numbers;    ///< Float
        std::vector<QDateTime> moments; ///< DateTime
        std::vector<char> flags;        ///< Boolean

        /// Calls `visit` with the array of values of the column's type.
        template <class Visit> void withValues(Visit visit);
        QVariant at(std::size_t row) const;
        QStringView textAt(std::size_t row) const;
        void insert(std::size_t at, const QVariant& value);
        void erase(std::size_t at);
        void set(std::size_t at, const QVariant& value);
        Span stored(QStringView text, const Span* neighbour);
        Span stored(QLatin1StringView text);
    };

    std::vector<Column> columns_;
    std::vector<quint64> ids_;
};

} // namespace platform::data
