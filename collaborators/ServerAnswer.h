#pragma once

#include "platform/data/DataPacket.h"

#include <QVariant>

namespace collaborators {

/// The data packet of an answer loaded "as it comes" (no CheckResultServ), for a record set:
/// its records may come as the set keeps them (DataPacket::columns), and are taken over without
/// a copy when the answer is handed over whole. An error answer, or an answer that is no
/// packet, raises platform::Error with the server's text: loading it anyway would silently
/// empty the record set.
platform::data::DataPacket packetOf(QVariant answer);

/// Element `index` of an answer that is an array of packets (GetParamFilial, ConfirmaProdAcab).
platform::data::DataPacket packetAt(const QVariant& answer, int index);

/// The text of an answer that is one value (ProdCtrlEst); an error answer raises
/// platform::Error with the server's text, rather than reading as an empty text.
QString textOf(const QVariant& answer);

} // namespace collaborators
