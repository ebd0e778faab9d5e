/*
 * Finds packet fields by name and converts or compares packets whether their data is held in
 * columns or in rows.
 */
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

// Ignores case and returns the first match, or -1 when there is none.
int DataPacket::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

DataPacket DataPacket::inRows() const
{
    if (!columns)
        return *this;
    DataPacket packet{fields, {}, {}};
    packet.rows.reserve(columns->size());
    for (int row = 0; row < columns->size(); ++row)
        packet.rows.append(columns->row(row));
    return packet;
}

bool DataPacket::operator==(const DataPacket& other) const
{
    // Both sides are brought to rows, which have no columns, so the call repeats just once.
    if (columns || other.columns)
        return inRows() == other.inRows();
    return fields == other.fields && rows == other.rows;
}

} // namespace platform::data
