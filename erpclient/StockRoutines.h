#pragma once

#include "erpclient/CallPrefetch.h"
#include "platform/data/DataPacket.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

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

/// The arguments of one stock-position read, in the order Consulta_PosEstLanc takes them.
struct StockPositionRead {
    QString branch, product, warehouse, location, lot, subLot;
    QDateTime date;
    QString postingNumber, postingBranch;
    int costType = 0;
    int option = -1;
    bool operator==(const StockPositionRead&) const = default;
};

/// The list read StockPositionPrefetch makes for these reads, planned for a CallPrefetch.
PlannedCall planStockPositions(TNetConnection& net, const QList<StockPositionRead>& reads);

/// Reads the positions given in one request (method ConsultaPosEstLancLista); while it lives,
/// Consulta_PosEstLanc on the same connection with the same arguments answers from them,
/// until any other server call is made. Nothing is kept when the request fails: each read then
/// asks on its own and meets the failure where it would have without it.
class StockPositionPrefetch {
public:
    StockPositionPrefetch(TNetConnection& net, const QList<StockPositionRead>& reads);
    ~StockPositionPrefetch();
    StockPositionPrefetch(const StockPositionPrefetch&) = delete;
    StockPositionPrefetch& operator=(const StockPositionPrefetch&) = delete;

    /// The kept answer to that read, if it still holds.
    std::optional<platform::data::DataPacket> answer(const TNetConnection& net,
                                                     const StockPositionRead& read) const;
    /// A read of the connection asked on its own: the kept answers still hold after it.
    void readAlone(const TNetConnection& net, quint64 callsBefore);
    /// Keeps no answer any more.
    void forget();

private:
    TNetConnection& net_;
    QList<StockPositionRead> reads_;
    QList<platform::data::DataPacket> answers_;
    quint64 callsSeen_ = 0;
    StockPositionPrefetch* previous_ = nullptr;
};

/// Drops every reply read ahead (CallPrefetch, StockPositionPrefetch).
void forgetRepliesReadAhead();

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
