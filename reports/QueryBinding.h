#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace reports {

/// A query text ready to run: positional marks and one value per mark, in order.
struct BoundQuery {
    QString text;
    QVariantList values;
};

/// The `:NAME` parameters of a query text, upper case, each once, in order of appearance.
QStringList queryParameterNames(const QString& sql);

/// Turns every `:NAME` of the text into a bound mark with its value (null when `values` has
/// none); no value is ever written into the text. A list parameter written as the only item
/// of `IN (:NAME)` becomes one mark per code of its list ("'01','03'" gives `IN (?, ?)` bound
/// to "01" and "03"; an empty list one mark bound to the empty text); anywhere else it is bound
/// as its whole text, so `COALESCE(:NAME, '') = ''` tells an empty list.
BoundQuery bindQuery(const QString& sql, const QMap<QString, QVariant>& values,
                     const QSet<QString>& listNames);

/// The codes of a list as the list selection writes it: "'01','03'" or "01,03".
QStringList listCodes(const QString& list);

} // namespace reports
