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
// connection handed to them (methods ConsultaPosEstLanc, HabilitaOperador, DescEstoqProdCli of
// appserver/PROTOCOL.md); an error answer is shown and the command abandoned.

/// The stock position of a product on a date (fields of the position packet: CDPRODUTO,
/// NMPRODUTO, SGUNIDADE, IDCNTRESTOQ, VRFATOCONV, QTESTOQDIA, CDPRODESTO, VRCUSTOPROD,
/// VRCUSTOBRUT), leaving out the posting given (so an altered posting does not count itself).
platform::data::DataPacket
Consulta_PosEstLanc(TNetConnection& net, const QString& branch, const QString& product,
                    const QString& warehouse, const QString& location, const QString& lot,
                    const QString& subLot, const QDateTime& date, const QString& postingNumber,
                    const QString& postingBranch, int costType, int option);

/// Returns when the operator may use the warehouse and location of the branch (a blank
/// location: any); otherwise shows why and abandons.
void HabilitaOperador(TNetConnection& net, const QString& branch, const QString& operatorCode,
                      const QString& warehouse, const QString& location);

/// Completes the stock origin of the record set's current record (CDALMOXARIFE, CDLOCALESTOQ,
/// NRLOTEESTQ, NRSUBLOTE where the record has them): the server finds the first position of
/// the record's CDPRODUTO that holds its QTTOTLANCTO on its DTLANCMOVI, keeping the codes the
/// record already has, else the branch's default warehouse and location. The record is left
/// in edit (or insert) state; null answers do not overwrite. The flags, texts and dates keep
/// the callers' argument order and choose nothing here. `netInfoProd` is not used: the stock
/// module answers the product's origin alone.
void DescEstoqProdCli(TNetConnection& netEstoque, TNetConnection& netInfoProd,
                      const QString& branch, platform::data::RecordSet& items,
                      const std::array<bool, 9>& flags, const std::array<QString, 5>& texts,
                      const std::array<QDateTime, 2>& dates);

} // namespace erpclient
