#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace platform::data {

enum class FieldType { String, Float, DateTime, Boolean };

/// Definition of one field: what a persistent field is declared with, and what a packet carries.
struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;                  ///< maximum length of a text field, in characters
    bool calculated = false;       ///< writable only inside the calculate-fields handler
    QString label;                 ///< display label (column title)
    QString displayFormat;         ///< e.g. "#,##0.000", shown with Brazilian separators
    std::optional<double> maximum; ///< a float with a maximum accepts only 0..maximum
    bool visible = true;           ///< invisible fields are not offered in pick lists
    QString editMask;
    int tag = 0;

    bool operator==(const FieldDef&) const = default;
};

/// A value as a field of the type holds it (QString, double, QDateTime, bool); null stays null.
QVariant asFieldType(const QVariant& value, FieldType type);

} // namespace platform::data
