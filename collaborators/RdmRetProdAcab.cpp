/*
 * Wraps each remote method in a function that packs its arguments by position, by value or by
 * reference, and passes them to the connection under the method's name. Reference arguments are
 * written back into the caller's variables; dates take a detour through DateRef, so that an empty
 * date can travel as null. Three of the requests are also available as plans, and their direct
 * versions run that same plan. The answers are returned unexamined, so judging them is left to the
 * caller.
 */
#include "collaborators/RdmRetProdAcab.h"

#include "erpclient/TNetConnection.h"

namespace collaborators::RdmRetProdAcab {

using erpclient::byRef;
using erpclient::byValue;
using erpclient::TNetConnection;

namespace {
// The date 0 travels as null, never as an invalid date.
QVariant dateArg(const QDateTime& date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

// A date sent by reference: takes back what the server leaves in it.
class DateRef {
public:
    // Converts the date at once, so the variant already holds the value to send when the argument
    // list is built.
    explicit DateRef(QDateTime& date) : date_(date), value_(dateArg(date)) {}
    // The write-back happens when the object goes out of scope, also if the call throws; then the
    // caller gets back whatever the variant holds at that point. A null variant becomes an invalid
    // QDateTime, which mirrors dateArg.
    ~DateRef() { date_ = value_.toDateTime(); }
    // Gives a reference, not a copy, because byRef stores its address and writes the answered
    // value there.
    QVariant& value() { return value_; }

private:
    QDateTime& date_;
    QVariant value_;
};
} // namespace

QVariant GetParamFilial(TNetConnection& net, const QString& cdFilial)
{
    return net.call(QStringLiteral("GetParamFilial"), {byValue(cdFilial)});
}

QVariant GetRetiProdAcab(TNetConnection& net, QString& produto, QDateTime& dtInicial,
                         QDateTime& dtFinal, QString& todasDatas, const QString& cdFilial,
                         QString& segmento, const QString& niveis)
{
    // Named locals rather than temporaries in the call: they must outlive it, and their
    // destructors hand the dates to the caller once the result has been made.
    DateRef inicial(dtInicial), final_(dtFinal);
    return net.call(QStringLiteral("GetRetiProdAcab"),
                    {byRef(produto), byRef(inicial.value()), byRef(final_.value()),
                     byRef(todasDatas), byValue(cdFilial), byRef(segmento), byValue(niveis)});
}

// Sends nothing yet. The plan keeps a pointer to the connection, so the connection must outlive
// it.
erpclient::PlannedCall planGetItemRetAcab(TNetConnection& net, const QString& cdFilialSaid,
                                          const QString& nrLanEstSaid)
{
    return {&net, QStringLiteral("GetItemRetAcab"), {cdFilialSaid, nrLanEstSaid}};
}

erpclient::PlannedCall planGetItemAcabado(TNetConnection& net, const QString& cdFilialEntr,
                                          const QString& nrLanEstEntr)
{
    return {&net, QStringLiteral("GetItemAcabado"), {cdFilialEntr, nrLanEstEntr}};
}

// Built from the plan rather than from its own argument list, so the direct call and the planned
// one cannot drift apart in name, arguments or order.
QVariant GetItemRetAcab(TNetConnection& net, const QString& cdFilialSaid,
                        const QString& nrLanEstSaid)
{
    return erpclient::callAsPlanned(planGetItemRetAcab(net, cdFilialSaid, nrLanEstSaid));
}

QVariant GetItemAcabado(TNetConnection& net, const QString& cdFilialEntr,
                        const QString& nrLanEstEntr)
{
    return erpclient::callAsPlanned(planGetItemAcabado(net, cdFilialEntr, nrLanEstEntr));
}

QVariant GetTipoReti(TNetConnection& net)
{
    return net.call(QStringLiteral("GetTipoReti"));
}

QVariant GetProdAcab(TNetConnection& net, const QString& produto, const QString& niveis,
                     const QString& cdFilial, const QString& segmento)
{
    return net.call(QStringLiteral("GetProdAcab"),
                    {byValue(produto), byValue(niveis), byValue(cdFilial), byValue(segmento)});
}

QVariant GetItemCompos(TNetConnection& net, const QString& cdFilial, const QString& cdProduto)
{
    return net.call(QStringLiteral("GetItemCompos"), {byValue(cdFilial), byValue(cdProduto)});
}

QVariant Getlote(TNetConnection& net, const QString& cdFilial, const QString& cdProdEsto)
{
    return net.call(QStringLiteral("Getlote"),
                    {byValue(cdFilial), byValue(QStringLiteral("")), byValue(cdProdEsto)});
}

erpclient::PlannedCall planProdCtrlEst(TNetConnection& net, const QString& cdProduto,
                                       const QString& cdFilial)
{
    return {&net, QStringLiteral("ProdCtrlEst"), {cdProduto, cdFilial}};
}

QVariant ProdCtrlEst(TNetConnection& net, const QString& cdProduto, const QString& cdFilial)
{
    return erpclient::callAsPlanned(planProdCtrlEst(net, cdProduto, cdFilial));
}

QVariant ConfirmaProdAcab(TNetConnection& net, QVariant& deltaRetirada, QVariant& deltaItemAcabado,
                          QVariant& deltaItens, const QString& cdFilial,
                          const QString& cdFilialSessao, QString& nrRetirada, QString& nrLanEstSaid,
                          QString& nrLanEstEntr, QDateTime& dtRetirada, const QDateTime& dtProcessa,
                          QDateTime& dtEvolEstoq, const QString& operador,
                          bool aceitaEstoqueIrregular, const QString& idExclusao,
                          const QString& cdProduto, const QString& cdTipoReti,
                          const QString& idempotencyKey)
{
    // Just these two dates come back from the server; dtProcessa is sent by value and, if invalid,
    // goes as null too.
    DateRef retirada(dtRetirada), evolucao(dtEvolEstoq);
    // The 16 arguments are positional. The three deltas are variants taken by reference, so an
    // answered value replaces them as it comes. The idempotency key is handed to the connection
    // separately and is not one of the method's arguments.
    return net.call(QStringLiteral("ConfirmaProdAcab"),
                    {byRef(deltaRetirada), byRef(deltaItemAcabado), byRef(deltaItens),
                     byValue(cdFilial), byValue(cdFilialSessao), byRef(nrRetirada),
                     byRef(nrLanEstSaid), byRef(nrLanEstEntr), byRef(retirada.value()),
                     byValue(dateArg(dtProcessa)), byRef(evolucao.value()), byValue(operador),
                     byValue(aceitaEstoqueIrregular), byValue(idExclusao), byValue(cdProduto),
                     byValue(cdTipoReti)},
                    idempotencyKey);
}

} // namespace collaborators::RdmRetProdAcab
