#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace reports {

/// A value as the report shows it: numbers through a format such as "#,##0.00" in the
/// Brazilian form ("1.234,50"), dates as "dd/MM/yyyy" (or the format given), null as blank.
QString formatValue(const QVariant& value, const QString& format);

/// A band line with each `{NAME}` or `{kind:NAME}` replaced by what `lookup` gives for the
/// name and kind (kind empty for a plain name); a brace without its pair stays as written.
QString
expandTemplate(const QString& line,
               const std::function<QString(const QString& kind, const QString& name)>& lookup);

} // namespace reports
