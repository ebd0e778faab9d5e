#include "DataPacket.h"

namespace platform::data {
int DataPacket::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
QJsonObject packetToJson(const DataPacket&) { return {}; }
DataPacket packetFromJson(const QJsonObject&) { return {}; }
QJsonObject changePacketToJson(const ChangePacket&) { return {}; }
ChangePacket changePacketFromJson(const QJsonObject&) { return {}; }
} // namespace platform::data
