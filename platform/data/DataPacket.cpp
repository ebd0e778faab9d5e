#include "DataPacket.h"

namespace platform::data {

namespace {
// QVariant carries packets between the connection and the screens
const bool metaTypesRegistered = [] {
    qRegisterMetaType<DataPacket>();
    qRegisterMetaType<ChangePacket>();
    return true;
}();
} // namespace

int DataPacket::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace platform::data
