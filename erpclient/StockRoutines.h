#pragma once

#include "platform/data/DataPacket.h"

#include <QDateTime>
#include <QString>
#include <array>

namespace platform::data {
class RecordSet;
}

namespace erpclient {

class TNetConnection;

// Stock routines of the suite, run on the stock module "Est00000.rdmEstoque" through the
// connection handed to them. Each server method has the routine's name; an error answer is
// shown and the command abandoned.

/// The stock position of a product on a date (fields of the position packet: CDPRODUTO,
/// NMPRODUTO, SGUNIDADE, IDCNTRESTOQ, VRFATOCONV, QTESTOQDIA, CDPRODESTO, VRCUSTOPROD,
/// VRCUSTOBRUT), leaving out the posting given (so an altered posting does not count itself).
platform::data::DataPacket Consulta_PosEstLanc(TNetConnection& net, const QString& branch,
                                               const QString& product, const QString& warehouse,
                                               const QString& location, const QString& lot,
                                               const QString& subLot, const QDateTime& date,
                                               const QString& postingNumber,
                                               const QString& postingBranch, int costType,
                                               int option);

/// Returns when the operator may use the warehouse and location of the branch (a blank
/// location: any); otherwise shows why and abandons.
void HabilitaOperador(TNetConnection& net, const QString& branch, const QString& operatorCode,
                      const QString& warehouse, const QString& location);

/// Completes the stock origin of the record set's current record (CDALMOXARIFE, CDLOCALESTOQ,
/// NRLOTEESTQ, NRSUBLOTE where the record has them) from the server's answer for the record's
/// CDPRODUTO in the branch; the record is left in edit (or insert) state. Values the server
/// leaves null do not overwrite what the record holds. The flags, texts and dates are passed
/// on to the server as they come.
void DescEstoqProdCli(TNetConnection& netEstoque, TNetConnection& netInfoProd,
                      const QString& branch, platform::data::RecordSet& items,
                      const std::array<bool, 9>& flags, const std::array<QString, 5>& texts,
                      const std::array<QDateTime, 2>& dates);

} // namespace erpclient
