#pragma once

#include "AnswerLayouts.h"
#include "SqlStatement.h"

#include <QString>
#include <QVariantMap>
#include <platform/data/DataPacket.h>
#include <platform/data/WireValue.h>

class QSqlDatabase;

namespace appserver {

/// Runs a parameterised SELECT whose columns are, in order, the fields of the layout, and
/// answers the rows as a data packet of that layout (values converted to the field types).
platform::data::DataPacket queryPacket(QSqlDatabase& db, const layouts::Layout& layout,
                                       const QString& sql, const QVariantMap& parameters);

/// The same packet written straight to its wire JSON, its query run only when the answer is
/// written, row by row as the answer goes out: for lists too long to hold twice in memory.
platform::data::DeferredWire deferredPacketWire(QSqlDatabase& db, const layouts::Layout& layout,
                                                const QString& sql, const QVariantMap& parameters);

/// A database value as the field type expects it (null stays null).
QVariant fieldValue(const QVariant& value, platform::data::FieldType type);

} // namespace appserver
