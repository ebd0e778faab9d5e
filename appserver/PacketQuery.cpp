#include "PacketQuery.h"

#include <platform/data/Abort.h>

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace appserver {

using platform::data::DataPacket;
using platform::data::FieldType;

QSqlQuery runQuery(QSqlDatabase& db, const QString& sql, const QVariantMap& parameters)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw platform::Error(query.lastError().text());
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        query.bindValue(it.key(), it.value());
    if (!query.exec())
        throw platform::Error(query.lastError().text());
    return query;
}

QVariant fieldValue(const QVariant& value, FieldType type)
{
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::String:
        return value.toString();
    case FieldType::Float:
        return value.toDouble();
    case FieldType::Boolean:
        return value.toBool();
    case FieldType::DateTime: {
        if (value.metaType().id() == QMetaType::QDate)
            return value.toDate().startOfDay();
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime();
        // SQLite keeps dates as ISO text, with or without a time of day
        const QString text = value.toString();
        QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dateTime.isValid())
            dateTime = QDate::fromString(text.left(10), Qt::ISODate).startOfDay();
        return dateTime.isValid() ? QVariant(dateTime) : QVariant();
    }
    }
    return value;
}

DataPacket queryPacket(QSqlDatabase& db, const layouts::Layout& layout, const QString& sql,
                       const QVariantMap& parameters)
{
    QSqlQuery query = runQuery(db, sql, parameters);
    if (query.record().count() != layout.size())
        throw platform::Error(QStringLiteral("Consulta com %1 colunas para %2 campos.")
                                  .arg(query.record().count())
                                  .arg(layout.size()));
    DataPacket packet;
    packet.fields = layout;
    const int columns = int(layout.size());
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(fieldValue(query.value(i), layout[i].type));
        packet.rows.append(std::move(row));
    }
    return packet;
}

} // namespace appserver
