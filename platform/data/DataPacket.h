#pragma once

#include "FieldDef.h"
#include "JsonWriter.h"
#include "RecordColumns.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QVariant>
#include <memory>

namespace platform::data {

/// A whole table as the server sends it: field definitions and rows of values.
/// Values: QString, double, QDateTime, bool, or a null QVariant.
struct DataPacket {
    QList<FieldDef> fields; ///< only name, type and size travel
    QList<QVariantList> rows;
    /// The records kept as a record set keeps them, instead of `rows`, which then stays empty:
    /// a long list read for a record set, which takes them over as they are. Only a reader
    /// asked for this form (PacketForm::Columns) makes it.
    std::shared_ptr<const RecordColumns> columns;

    int fieldIndex(const QString& name) const; ///< -1 when absent; case-insensitive
    /// The same packet with its records in `rows`.
    DataPacket inRows() const;
    bool operator==(const DataPacket& other) const;
};

/// How a reader hands over the records of the packets it reads.
enum class PacketForm { Rows, Columns };

/// One pending change of a record set, in log order.
struct Change {
    enum class Op { Insert, Modify, Delete };
    Op op = Op::Insert;
    QVariantMap oldValues; ///< Modify, Delete: the record as last loaded or merged
    QVariantMap newValues; ///< Insert: every field; Modify: only the changed fields
    bool operator==(const Change&) const = default;
};

/// The change log handed back to the server (delta).
struct ChangePacket {
    QList<FieldDef> fields;
    QList<Change> changes;
    bool operator==(const ChangePacket&) const = default;
};

// JSON codec shared by client and server; the format is documented in PacketCodec.md.
// Decoding raises platform::Error with a clear text on a malformed packet.
QJsonObject packetToJson(const DataPacket& packet);
DataPacket packetFromJson(const QJsonObject& json);
QJsonObject changePacketToJson(const ChangePacket& packet);
ChangePacket changePacketFromJson(const QJsonObject& json);

// The same JSON written straight to compact UTF-8 text, without a document tree: what goes on
// the wire. Reads back through QJsonDocument and the functions above to equal packets.
QByteArray packetToJsonBytes(const DataPacket& packet);
QByteArray changePacketToJsonBytes(const ChangePacket& packet);
void appendPacketJson(QByteArray& out, const DataPacket& packet);

/// Writes a data packet's JSON a value at a time, for a packet too big to hold whole first (a
/// long list read from a query): the same bytes as appendPacketJson. Each row's values come in
/// field order, typed as in a packet row, and endRow() closes the row; finish() the packet.
class PacketJsonStream {
public:
    PacketJsonStream(QByteArray& out, const QList<FieldDef>& fields);
    void value(const QVariant& value);
    /// The next value as a text in UTF-8 or as a number, with no QVariant made; of another
    /// field type, converted as value() converts it.
    void text(QByteArrayView utf8);
    void number(double value);
    void endRow();
    void finish();
    /// Brings `out` up to date: what it holds may be taken away, and writing goes on after what
    /// is left.
    void flush();

private:
    FieldType nextField();
    void openRow();

    JsonWriter writer_;
    const QList<FieldDef>& fields_;
    qsizetype column_ = 0;
    bool rowOpen_ = false;
    bool anyRow_ = false;
};
void appendChangePacketJson(QByteArray& out, const ChangePacket& packet);

/// Same as packetFromJson(QJsonDocument::fromJson(json).object()), faults and texts included,
/// but reads the plain JSON the writers produce in one pass, without a document tree.
/// With PacketForm::Columns, a packet read in one pass comes with its records in `columns`.
DataPacket packetFromJsonBytes(QByteArrayView json, PacketForm form = PacketForm::Rows);

} // namespace platform::data

Q_DECLARE_METATYPE(platform::data::DataPacket)
Q_DECLARE_METATYPE(platform::data::ChangePacket)
