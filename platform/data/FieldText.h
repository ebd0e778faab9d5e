#pragma once

#include "FieldDef.h"

#include <QString>
#include <QVariant>

namespace platform::data {

// Text forms of field values as a Brazilian user reads and types them.

/// The label, or the name when the field has none: what messages call the field.
QString fieldCaption(const FieldDef& def);

/// Plain text of a value: "1234,5", "01/05/2024", "True"; "" for null.
QString fieldPlainText(const FieldDef& def, const QVariant& value);

/// The value through the field's display format ("#,##0.000" shows 1234.5 as "1.234,500").
QString fieldDisplayText(const FieldDef& def, const QVariant& value);

/// Reads what a user typed ("1.234,5", "12,5", "01/05/2024"); blank gives null.
/// A text that is not a value of the field's type raises platform::Error naming the field.
QVariant parseFieldText(const FieldDef& def, const QString& text);

/// A number with comma decimals; `decimals` < 0 gives the shortest exact form.
QString brazilianNumber(double value, int decimals, bool grouping);

} // namespace platform::data
