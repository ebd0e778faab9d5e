#include "PacketQuery.h"

#include <platform/data/Abort.h>

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace appserver {

using platform::data::DataPacket;
using platform::data::FieldType;

QVariant fieldValue(const QVariant& value, FieldType type)
{
    if (value.isNull())
        return {};
    const int id = value.metaType().id();
    switch (type) {
    case FieldType::String:
        return id == QMetaType::QString ? value : QVariant(value.toString());
    case FieldType::Float:
        return id == QMetaType::Double ? value : QVariant(value.toDouble());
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
    SqlStatement query = runQuery(db, sql, parameters);
    if (query.query().record().count() != layout.size())
        throw platform::Error(QStringLiteral("Consulta com %1 colunas para %2 campos.")
                                  .arg(query.query().record().count())
                                  .arg(layout.size()));
    DataPacket packet;
    packet.fields = layout;
    const int columns = int(layout.size());
    // a list holds few distinct dates: each text is parsed once
    QHash<QString, QVariant> dates;
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            QVariant value = query.value(i);
            if (layout[i].type == FieldType::DateTime && value.metaType().id() == QMetaType::QString) {
                auto known = dates.constFind(value.toString());
                if (known == dates.cend())
                    known = dates.insert(value.toString(), fieldValue(value, FieldType::DateTime));
                row.append(known.value());
            } else {
                row.append(fieldValue(value, layout[i].type));
            }
        }
        packet.rows.append(std::move(row));
    }
    return packet;
}

} // namespace appserver
