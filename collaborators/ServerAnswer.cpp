/*
 * Turns raw server answers into packets or text, and raises platform::Error through one shared
 * routine when an answer is an error or has the wrong shape.
 */
#include "collaborators/ServerAnswer.h"

#include "erpclient/ServerError.h"
#include "platform/data/Abort.h"

namespace collaborators {

namespace {
[[noreturn]] void refuse(const QVariant& answer)
{
    if (erpclient::isServerError(answer))
        throw platform::Error(answer.value<erpclient::ServerError>().message);
    throw platform::Error(QStringLiteral("O servidor de aplicação deu uma resposta inesperada."));
}
} // namespace

platform::data::DataPacket packetOf(QVariant answer)
{
    if (answer.metaType() != QMetaType::fromType<platform::data::DataPacket>())
        refuse(answer);
    // The parameter is this function's own variant, so its packet can be moved out; data()
    // detaches first if the content is shared.
    return std::move(*static_cast<platform::data::DataPacket*>(answer.data()));
}

platform::data::DataPacket packetAt(const QVariant& answer, int index)
{
    if (answer.typeId() != QMetaType::QVariantList)
        refuse(answer);
    const QVariantList items = answer.toList();
    // An index equal to the size is already outside: element 1 needs a list of two.
    if (index >= items.size())
        refuse(answer);
    return packetOf(items[index]);
}

QString textOf(const QVariant& answer)
{
    if (erpclient::isServerError(answer))
        refuse(answer);
    return answer.toString();
}

} // namespace collaborators
