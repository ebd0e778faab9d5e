#pragma once

#include <QJsonValue>
#include <QVariant>

namespace platform::data {

// Argument and result values of a server call, to and from JSON (format in PacketCodec.md):
// null, bool, double, integer, QString as plain JSON; QDate/QDateTime as {"$date":"ISO"};
// DataPacket as {"$packet":{...}}; ChangePacket as {"$delta":{...}}; QVariantList as an array.
// Decoding an unknown tag or shape raises platform::Error.
QJsonValue toWire(const QVariant& value);
QVariant fromWire(const QJsonValue& value);

} // namespace platform::data
