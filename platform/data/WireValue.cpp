#include "WireValue.h"

namespace platform::data {
QJsonValue toWire(const QVariant& value) { return QJsonValue::fromVariant(value); }
QVariant fromWire(const QJsonValue& value) { return value.toVariant(); }
} // namespace platform::data
