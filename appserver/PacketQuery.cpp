/*
 * Runs a query and turns its rows into a packet, either as a DataPacket in memory or as JSON
 * written straight into a byte buffer. Columns and layout fields are matched by position, and
 * values are converted to the fields' types on the way. walkRows serves both forms, but on SQLite
 * the JSON form takes writeSqliteRows, which reads the statement's own texts and numbers. The
 * deferred form keeps the query's inputs and runs it when its callback is called.
 */
#include "PacketQuery.h"

#include "SqliteStatement.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <platform/data/Abort.h>

namespace appserver {

using platform::data::DataPacket;
using platform::data::FieldType;

// Converts from whatever type the driver gave: an integer 5 in a Float field becomes 5.0, and text
// that is no number becomes 0. A null comes back as an untyped null.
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
        // Text that does not parse whole is tried by its first ten characters, giving midnight of
        // that day; if that fails too, the value is null.
        QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dateTime.isValid())
            dateTime = QDate::fromString(text.left(10), Qt::ISODate).startOfDay();
        return dateTime.isValid() ? QVariant(dateTime) : QVariant();
    }
    }
    return value;
}

namespace {

// SQLite's date text: a bare date stays a QDate, like PostgreSQL's
QVariant dayOrMoment(const QString& text)
{
    // Ten characters is the length of 2024-03-05. 2024-02-31 has it too but is no valid day, so it
    // goes on to fieldValue and comes back null.
    if (text.size() == 10) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            return day;
    }
    return fieldValue(text, FieldType::DateTime);
}

// Fields are filled by position, so a missing or extra column would shift values into the wrong
// fields; names are not compared.
void checkColumns(int columns, const layouts::Layout& layout)
{
    if (columns != layout.size())
        throw platform::Error(QStringLiteral("Consulta com %1 colunas para %2 campos.")
                                  .arg(columns)
                                  .arg(layout.size()));
}

// hands each row's values, converted to the layout's types, to `value`, then calls `endRow`; a
// date of a date-time field stays a QDate, each consumer writing it as its midnight without the
// local-time conversion of a QDateTime
template <class Value, class EndRow>
void walkRows(SqlStatement& query, const layouts::Layout& layout, Value value, EndRow endRow)
{
    checkColumns(query.columnCount(), layout);
    const int columns = int(layout.size());
    // a list holds few distinct dates: each text is parsed once
    QHash<QString, QVariant> dates;
    while (query.next()) {
        for (int i = 0; i < columns; ++i) {
            const QVariant stored = query.value(i);
            const int id = stored.metaType().id();
            if (layout[i].type == FieldType::DateTime && id == QMetaType::QString) {
                auto known = dates.constFind(stored.toString());
                if (known == dates.cend())
                    known = dates.insert(stored.toString(), dayOrMoment(stored.toString()));
                value(known.value());
            } else if (layout[i].type == FieldType::DateTime && id == QMetaType::QDate) {
                value(stored);
            } else {
                value(fieldValue(stored, layout[i].type));
            }
        }
        endRow();
    }
}

// The rows on SQLite, texts and numbers written as SQLite holds them: a QVariant for every value
// cost more than the rest of a long list.
void writeSqliteRows(SqlStatement& query, const SqliteStatement& rows,
                     const layouts::Layout& layout, platform::data::PacketJsonStream& packet,
                     const std::function<void()>& rowWritten)
{
    using platform::sql::SqliteValue;
    checkColumns(rows.columnCount(), layout);
    const int columns = int(layout.size());
    QHash<QByteArray, QVariant> dates; // by text: a list holds few distinct dates
    while (query.next()) {
        for (int i = 0; i < columns; ++i) {
            const SqliteValue stored = rows.raw(i);
            const FieldType type = layout[i].type;
            // A null is taken before the field's type matters. Pairs without a branch of their
            // own, such as an integer in a Boolean field or a number in a String field, end in
            // fieldValue.
            if (stored.kind == SqliteValue::Kind::Null) {
                packet.value(QVariant());
            } else if (type == FieldType::String && stored.kind == SqliteValue::Kind::Text) {
                packet.text(stored.bytes);
            } else if (type == FieldType::Float && (stored.kind == SqliteValue::Kind::Float ||
                                                    stored.kind == SqliteValue::Kind::Integer)) {
                packet.number(stored.real);
            } else if (type == FieldType::DateTime && stored.kind == SqliteValue::Kind::Text) {
                // The hash outlives the row, so its key is a copy of the text.
                const QByteArray key = stored.bytes.toByteArray();
                auto known = dates.constFind(key);
                if (known == dates.cend())
                    known = dates.insert(key, dayOrMoment(QString::fromUtf8(stored.bytes)));
                packet.value(known.value());
            } else {
                packet.value(fieldValue(rows.value(i), type));
            }
        }
        packet.endRow();
        rowWritten();
    }
}

// rows written between two chances for the answer's bytes to leave
constexpr int rowsPerPiece = 128;

void appendPacketWire(QByteArray& out, QSqlDatabase& db, const layouts::Layout& layout,
                      const QString& sql, const QVariantMap& parameters,
                      const std::function<void()>& written)
{
    // The query runs before anything is appended, so an error raised here leaves `out` as it was.
    SqlStatement query = runQuery(db, sql, parameters);
    out += "{\"$packet\":";
    platform::data::PacketJsonStream packet(out, layout);
    int rows = 0;
    const auto rowWritten = [&] {
        // With 300 rows, `written` is called after rows 128 and 256; the last 44 are left for the
        // caller once this returns.
        if (++rows % rowsPerPiece != 0)
            return;
        packet.flush();
        written();
    };
    if (const SqliteStatement* sqlite = query.sqlite())
        writeSqliteRows(query, *sqlite, layout, packet, rowWritten);
    else
        walkRows(
            query, layout, [&](const QVariant& value) { packet.value(value); },
            [&] {
                packet.endRow();
                rowWritten();
            });
    packet.finish();
    out += '}';
}

} // namespace

// A query without rows gives a packet with its fields and an empty row list.
DataPacket queryPacket(QSqlDatabase& db, const layouts::Layout& layout, const QString& sql,
                       const QVariantMap& parameters)
{
    DataPacket packet;
    packet.fields = layout;
    QVariantList row;
    row.reserve(layout.size());
    // a packet's date-time field holds QDateTime values: each day converted once
    QHash<qint64, QVariant> midnights;
    // The reference points into the hash and holds until the next insert; the row below copies the
    // value at once.
    const auto dateTimeOf = [&](const QDate& day) -> const QVariant& {
        auto known = midnights.constFind(day.toJulianDay());
        if (known == midnights.cend())
            known = midnights.insert(day.toJulianDay(), QVariant(day.startOfDay()));
        return known.value();
    };
    SqlStatement query = runQuery(db, sql, parameters);
    walkRows(
        query, layout,
        [&](const QVariant& value) {
            row.append(value.metaType().id() == QMetaType::QDate ? dateTimeOf(value.toDate())
                                                                 : value);
        },
        [&] {
            packet.rows.append(std::move(row));
            // The moved list is replaced by a fresh one, so the next row starts empty with its
            // room reserved.
            row = QVariantList();
            row.reserve(layout.size());
        });
    return packet;
}

// No query runs here: it starts when the callback is called, and its errors come up then. Layout,
// SQL and parameters are copied, but `db` is held by reference, so it must outlive the callback,
// which has to run on the connection's own thread.
platform::data::DeferredWire deferredPacketWire(QSqlDatabase& db, const layouts::Layout& layout,
                                                const QString& sql, const QVariantMap& parameters)
{
    return {[&db, layout, sql, parameters](QByteArray& out, const std::function<void()>& written) {
        appendPacketWire(out, db, layout, sql, parameters, written);
    }};
}

} // namespace appserver
