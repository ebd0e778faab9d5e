#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <erpclient/CallPrefetch.h>

namespace erpclient {
class TNetConnection;
}

/// The methods of the remote data module "Est59000.rdmRetProdAcab", one function each, called
/// late-bound by name on the connection given. Each gives the server's answer as it comes (a
/// ServerError value when the connection does not throw); the caller decides whether it goes
/// through CheckResultServ. Reference arguments take what the server leaves in them; a caller
/// that sends one by value passes a copy.
namespace collaborators::RdmRetProdAcab {

/// Array of 2 packets: [0] branch stock parameters, [1] company stock parameters.
QVariant GetParamFilial(erpclient::TNetConnection& net, const QString& cdFilial);

/// Withdrawals of the branch; product "T" = all, all-dates "T" = no date range.
QVariant GetRetiProdAcab(erpclient::TNetConnection& net, QString& produto, QDateTime& dtInicial,
                         QDateTime& dtFinal, QString& todasDatas, const QString& cdFilial,
                         QString& segmento, const QString& niveis);

/// Component items of a withdrawal (its exit posting lines).
QVariant GetItemRetAcab(erpclient::TNetConnection& net, const QString& cdFilialSaid,
                        const QString& nrLanEstSaid);

/// The finished-product posting line of a withdrawal (its entry posting line).
QVariant GetItemAcabado(erpclient::TNetConnection& net, const QString& cdFilialEntr,
                        const QString& nrLanEstEntr);

/// Those two requests, planned for a CallPrefetch.
erpclient::PlannedCall planGetItemRetAcab(erpclient::TNetConnection& net,
                                          const QString& cdFilialSaid, const QString& nrLanEstSaid);
erpclient::PlannedCall planGetItemAcabado(erpclient::TNetConnection& net,
                                          const QString& cdFilialEntr, const QString& nrLanEstEntr);

QVariant GetTipoReti(erpclient::TNetConnection& net);

/// Finished products that have a composition; an empty product code gives all of them.
QVariant GetProdAcab(erpclient::TNetConnection& net, const QString& produto, const QString& niveis,
                     const QString& cdFilial, const QString& segmento);

QVariant GetItemCompos(erpclient::TNetConnection& net, const QString& cdFilial,
                       const QString& cdProduto);

/// Lots of a stock product in the branch (the method's second argument is always empty).
QVariant Getlote(erpclient::TNetConnection& net, const QString& cdFilial,
                 const QString& cdProdEsto);

/// Text: "N" when the product does not control stock in the branch.
QVariant ProdCtrlEst(erpclient::TNetConnection& net, const QString& cdProduto,
                     const QString& cdFilial);
/// That request, planned for a CallPrefetch.
erpclient::PlannedCall planProdCtrlEst(erpclient::TNetConnection& net, const QString& cdProduto,
                                       const QString& cdFilial);

/// Posts (idExclusao "N") or deletes ("S") a withdrawal. Deltas are ChangePacket values or
/// null. Array of 2: [0] packet of error records, [1] withdrawal number as text.
QVariant ConfirmaProdAcab(erpclient::TNetConnection& net, QVariant& deltaRetirada,
                          QVariant& deltaItemAcabado, QVariant& deltaItens, const QString& cdFilial,
                          const QString& cdFilialSessao, QString& nrRetirada, QString& nrLanEstSaid,
                          QString& nrLanEstEntr, QDateTime& dtRetirada, const QDateTime& dtProcessa,
                          QDateTime& dtEvolEstoq, const QString& operador,
                          bool aceitaEstoqueIrregular, const QString& idExclusao,
                          const QString& cdProduto, const QString& cdTipoReti,
                          const QString& idempotencyKey);

} // namespace collaborators::RdmRetProdAcab
