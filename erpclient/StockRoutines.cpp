#include "erpclient/StockRoutines.h"

#include "erpclient/Consiste.h"
#include "erpclient/ServerError.h"
#include "erpclient/TNetConnection.h"
#include "platform/data/Abort.h"
#include "platform/data/RecordSet.h"

namespace erpclient {

using platform::data::RecordState;

platform::data::DataPacket
Consulta_PosEstLanc(TNetConnection& net, const QString& branch, const QString& product,
                    const QString& warehouse, const QString& location, const QString& lot,
                    const QString& subLot, const QDateTime& date, const QString& postingNumber,
                    const QString& postingBranch, int costType, int option)
{
    const QVariant answer =
        net.call(QStringLiteral("ConsultaPosEstLanc"),
                 {byValue(branch), byValue(product), byValue(warehouse), byValue(location),
                  byValue(lot), byValue(subLot), byValue(date), byValue(postingNumber),
                  byValue(postingBranch), byValue(costType), byValue(option)});
    return CheckResultServ(answer, true, 0);
}

void HabilitaOperador(TNetConnection& net, const QString& branch, const QString& operatorCode,
                      const QString& warehouse, const QString& location)
{
    const QVariant answer =
        net.call(QStringLiteral("HabilitaOperador"),
                 {byValue(branch), byValue(operatorCode), byValue(warehouse), byValue(location)});
    // the server answers null for a permitted operator and a business error otherwise
    if (isServerError(answer))
        MensErro(answer.value<ServerError>().message, true);
}

namespace {
QVariant valueOf(platform::data::RecordSet& items, const char* name)
{
    platform::data::Field* field = items.findField(QLatin1String(name));
    return field ? field->value() : QVariant();
}
} // namespace

void DescEstoqProdCli(TNetConnection& netEstoque, TNetConnection&, const QString& branch,
                      platform::data::RecordSet& items, const std::array<bool, 9>&,
                      const std::array<QString, 5>&, const std::array<QDateTime, 2>&)
{
    const QString product = valueOf(items, "CDPRODUTO").toString();
    const QVariant answer = netEstoque.call(
        QStringLiteral("DescEstoqProdCli"),
        {byValue(branch), byValue(product), byValue(valueOf(items, "QTTOTLANCTO").toDouble()),
         byValue(valueOf(items, "DTLANCMOVI")), byValue(valueOf(items, "CDALMOXARIFE").toString()),
         byValue(valueOf(items, "CDLOCALESTOQ").toString()),
         byValue(valueOf(items, "NRLOTEESTQ").toString()),
         byValue(valueOf(items, "NRSUBLOTE").toString())});
    const platform::data::DataPacket origin = CheckResultServ(answer, true, 0);
    if (origin.rows.isEmpty())
        throw platform::Error(
            QStringLiteral("O servidor não informou a origem de estoque do produto %1.")
                .arg(product));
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
