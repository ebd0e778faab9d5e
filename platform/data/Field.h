#pragma once

#include "FieldDef.h"

#include <QDateTime>
#include <QVariant>

namespace platform::data {

class RecordSet;

/// Handle of one field of a record set; reads and writes the current record.
/// Owned by its record set and valid as long as the record set's fields are.
class Field {
public:
    Field(RecordSet& owner, int index);

    FieldDef& def();
    const FieldDef& def() const;
    const QString& name() const { return def().name; }
    FieldType type() const { return def().type; }
    int index() const { return index_; }
    RecordSet& recordSet() const { return owner_; }

    QVariant value() const; ///< null QVariant when unset
    bool isNull() const;
    QString asString() const; ///< "" for null
    double asFloat() const;   ///< 0 for null
    int asInteger() const;
    QDateTime asDateTime() const; ///< invalid for null
    bool asBoolean() const;

    /// Writes need insert or edit state (or the calculate-fields handler for a calculated field).
    /// A text longer than the size, or a float outside 0..maximum, raises platform::Error.
    void setValue(const QVariant& value);
    void setString(const QString& value);
    void setFloat(double value);
    void setDateTime(const QDateTime& value);
    void setBoolean(bool value);
    void clear();

    /// Parses what a user typed (Brazilian numbers "1.234,5", dates dd/mm/yyyy); a bad text
    /// raises platform::Error naming the field's label.
    void setText(const QString& text);
    /// The value through the display format, with Brazilian separators ("1.234,500").
    QString displayText() const;

    QVariant oldValue() const; ///< value before the pending edit (null while inserting)
    QVariant newValue() const; ///< value being written

    /// Asks the control that shows this field to take the input focus.
    void focusControl();

private:
    RecordSet& owner_;
    int index_;
};

} // namespace platform::data
