/*
 * Turns the positional arguments of the posting call into named, typed fields and stops with an
 * error at the first one it cannot use. Texts are trimmed and both branches must be filled in;
 * whether the codes exist is not looked at here.
 */
#include "PostingRequest.h"

#include <QDateTime>
#include <platform/data/Abort.h>

namespace appserver {
namespace {

using platform::data::ChangePacket;

// A packet without changes counts as absent, so whoever finds a value here has at least one change
// to read. `what` serves only to name the argument in the error text.
std::optional<ChangePacket> changePacket(const QVariant& value, const char* what)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.metaType().id() != qMetaTypeId<ChangePacket>())
        throw platform::Error(QStringLiteral("O argumento de %1 deve ser um pacote de alterações.")
                                  .arg(QLatin1String(what)));
    const ChangePacket packet = value.value<ChangePacket>();
    if (packet.changes.isEmpty())
        return std::nullopt;
    return packet;
}

QString text(const QVariant& value)
{
    return value.toString().trimmed();
}

} // namespace

PostingRequest PostingRequest::fromArguments(const QVariantList& args)
{
    // The fixed positions below are read without further bounds checks, so the count has to be
    // settled first.
    if (args.size() != 16)
        throw platform::Error(QStringLiteral("ConfirmaProdAcab espera 16 argumentos."));
    PostingRequest request;
    request.header = changePacket(args[0], "cabeçalho da retirada");
    request.finished = changePacket(args[1], "lançamento do produto acabado");
    request.items = changePacket(args[2], "itens da retirada");
    request.branch = text(args[3]);
    request.sessionBranch = text(args[4]);
    request.withdrawalNumber = text(args[5]);
    request.exitPosting = text(args[6]);
    request.entryPosting = text(args[7]);
    request.date = args[8].toDateTime().date();
    request.processingDate = args[9].toDateTime().date();
    // Index 10 is left out: it is evolutionDateArgument, which carries a result back and is no
    // input.
    request.operatorCode = text(args[11]);
    request.acceptIrregularStock = args[12].toBool();
    const QString kind = text(args[13]);
    // There is no default: a blank or unknown letter is refused, since reading it as a
    // confirmation would post where a reversal may have been meant.
    if (kind != QLatin1String("N") && kind != QLatin1String("S"))
        throw platform::Error(
            QStringLiteral("Argumento 14 deve ser \"N\" (confirmação) ou \"S\" (exclusão)."));
    request.reversal = kind == QLatin1String("S");
    request.productCode = text(args[14]);
    request.withdrawalType = text(args[15]);
    if (request.branch.isEmpty())
        throw platform::Error(QStringLiteral("Filial da retirada não informada."));
    if (request.sessionBranch.isEmpty())
        throw platform::Error(QStringLiteral("Filial do lançamento não informada."));
    return request;
}

} // namespace appserver
