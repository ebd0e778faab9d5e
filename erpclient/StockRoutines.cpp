#include "erpclient/StockRoutines.h"

#include "erpclient/Consiste.h"
#include "erpclient/ServerError.h"
#include "erpclient/TNetConnection.h"
#include "platform/data/Abort.h"
#include "platform/data/RecordSet.h"

namespace erpclient {

using platform::data::RecordState;

platform::data::DataPacket Consulta_PosEstLanc(TNetConnection& net, const QString& branch,
                                               const QString& product, const QString& warehouse,
                                               const QString& location, const QString& lot,
                                               const QString& subLot, const QDateTime& date,
                                               const QString& postingNumber,
                                               const QString& postingBranch, int costType,
                                               int option) {
    const QVariant answer = net.call(
        QStringLiteral("Consulta_PosEstLanc"),
        {byValue(branch), byValue(product), byValue(warehouse), byValue(location), byValue(lot),
         byValue(subLot), byValue(date), byValue(postingNumber), byValue(postingBranch),
         byValue(costType), byValue(option)});
    return CheckResultServ(answer, true, 0);
}

void HabilitaOperador(TNetConnection& net, const QString& branch, const QString& operatorCode,
                      const QString& warehouse, const QString& location) {
    const QVariant answer =
        net.call(QStringLiteral("HabilitaOperador"),
                 {byValue(branch), byValue(operatorCode), byValue(warehouse), byValue(location)});
    if (isServerError(answer))
        MensErro(answer.value<ServerError>().message, true);
    if (answer.toString() == QLatin1String("N") || answer == QVariant(false))
        MensErro(QStringLiteral("Operador %1 sem permissão para o almoxarifado %2 da filial %3.")
                     .arg(operatorCode, warehouse, branch),
                 true);
}

void DescEstoqProdCli(TNetConnection& netEstoque, TNetConnection&, const QString& branch,
                      platform::data::RecordSet& items, const std::array<bool, 9>& flags,
                      const std::array<QString, 5>& texts,
                      const std::array<QDateTime, 2>& dates) {
    QList<CallArg> args = {byValue(branch),
                           byValue(items.fieldByName(QStringLiteral("CDPRODUTO")).asString())};
    for (bool flag : flags)
        args.append(byValue(flag));
    for (const QString& text : texts)
        args.append(byValue(text));
    for (const QDateTime& date : dates)
        args.append(byValue(date));
    const platform::data::DataPacket origin =
        CheckResultServ(netEstoque.call(QStringLiteral("DescEstoqProdCli"), args), true, 0);
    if (origin.rows.isEmpty())
        throw platform::Error(QStringLiteral("O servidor não informou a origem de estoque do produto %1.")
                                  .arg(items.fieldByName(QStringLiteral("CDPRODUTO")).asString()));
    if (items.state() == RecordState::Browse)
        items.edit();
    for (const char* name : {"CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE"}) {
        const int column = origin.fieldIndex(QLatin1String(name));
        platform::data::Field* field = items.findField(QLatin1String(name));
        if (column >= 0 && field && !origin.rows.first().at(column).isNull())
            field->setValue(origin.rows.first().at(column));
    }
}

} // namespace erpclient
