#include "erpclient/StockRoutines.h"

#include "erpclient/Consiste.h"
#include "erpclient/ServerError.h"
#include "erpclient/TNetConnection.h"
#include "platform/data/Abort.h"
#include "platform/data/RecordSet.h"

namespace erpclient {

using platform::data::DataPacket;
using platform::data::FieldType;
using platform::data::RecordState;

namespace {

StockPositionPrefetch* activePrefetch = nullptr;

// one row per read, its values in the order of the single read's arguments
DataPacket readsPacket(const QList<StockPositionRead>& reads)
{
    DataPacket packet;
    const std::pair<const char*, FieldType> fields[] = {
        {"CDFILIAL", FieldType::String},     {"CDPRODUTO", FieldType::String},
        {"CDALMOXARIFE", FieldType::String}, {"CDLOCALESTOQ", FieldType::String},
        {"NRLOTEESTQ", FieldType::String},   {"NRSUBLOTE", FieldType::String},
        {"DTLANCMOVI", FieldType::DateTime}, {"NRLANCESTQ", FieldType::String},
        {"CDFILIALLANC", FieldType::String}, {"CDTIPCUSTEST", FieldType::Float},
        {"IDOPCAO", FieldType::Float}};
    for (const auto& [name, type] : fields)
        packet.fields.append({QString::fromLatin1(name), type});
    for (const StockPositionRead& r : reads)
        packet.rows.append(QVariantList{r.branch, r.product, r.warehouse, r.location, r.lot,
                                        r.subLot, r.date, r.postingNumber, r.postingBranch,
                                        double(r.costType), double(r.option)});
    return packet;
}

} // namespace

PlannedCall planStockPositions(TNetConnection& net, const QList<StockPositionRead>& reads)
{
    return {
        &net, QStringLiteral("ConsultaPosEstLancLista"), {QVariant::fromValue(readsPacket(reads))}};
}

StockPositionPrefetch::StockPositionPrefetch(TNetConnection& net,
                                             const QList<StockPositionRead>& reads)
    : net_(net), previous_(activePrefetch)
{
    activePrefetch = this;
    if (reads.isEmpty())
        return;
    try {
        const QVariant answer = callAsPlanned(planStockPositions(net, reads));
        callsSeen_ = TNetConnection::callsMade();
        const QVariantList packets = answer.toList();
        if (answer.metaType().id() != QMetaType::QVariantList || packets.size() != reads.size())
            return;
        for (const QVariant& packet : packets) {
            if (!packet.canConvert<DataPacket>())
                return;
            answers_.append(packet.value<DataPacket>());
        }
        reads_ = reads;
    } catch (const platform::Error&) {
        // each read asks again on its own and reports what went wrong at its place
    }
}

StockPositionPrefetch::~StockPositionPrefetch()
{
    activePrefetch = previous_;
}

void StockPositionPrefetch::forget()
{
    reads_.clear();
    answers_.clear();
}

void forgetRepliesReadAhead()
{
    CallPrefetch::forgetKept();
    if (activePrefetch)
        activePrefetch->forget();
}

std::optional<DataPacket> StockPositionPrefetch::answer(const TNetConnection& net,
                                                        const StockPositionRead& read) const
{
    if (&net != &net_ || TNetConnection::callsMade() != callsSeen_)
        return std::nullopt;
    const qsizetype at = reads_.indexOf(read);
    if (at < 0)
        return std::nullopt;
    return answers_.at(at);
}

void StockPositionPrefetch::readAlone(const TNetConnection& net, quint64 callsBefore)
{
    if (&net == &net_ && callsBefore == callsSeen_)
        callsSeen_ = TNetConnection::callsMade();
}

platform::data::DataPacket
Consulta_PosEstLanc(TNetConnection& net, const QString& branch, const QString& product,
                    const QString& warehouse, const QString& location, const QString& lot,
                    const QString& subLot, const QDateTime& date, const QString& postingNumber,
                    const QString& postingBranch, int costType, int option)
{
    const StockPositionRead read{branch, product,       warehouse,     location, lot,   subLot,
                                 date,   postingNumber, postingBranch, costType, option};
    if (activePrefetch)
        if (std::optional<DataPacket> kept = activePrefetch->answer(net, read))
            return *kept;
    const quint64 callsBefore = TNetConnection::callsMade();
    const QVariant answer =
        net.call(QStringLiteral("ConsultaPosEstLanc"),
                 {byValue(branch), byValue(product), byValue(warehouse), byValue(location),
                  byValue(lot), byValue(subLot), byValue(date), byValue(postingNumber),
                  byValue(postingBranch), byValue(costType), byValue(option)});
    const DataPacket position = CheckResultServ(answer, true, 0);
    if (activePrefetch)
        activePrefetch->readAlone(net, callsBefore);
    return position;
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
    const platform::data::DataPacket origin = CheckResultServ(answer, true, 0).inRows();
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
