/*
 * Builds the error records of a posting answer and turns a list of them into the packet the client
 * reads, one row per record in list order.
 */
#include "PostingErrors.h"

#include "AnswerLayouts.h"

namespace appserver {

PostingError PostingError::about(const QString& code, const QString& objectCode,
                                 const QString& name)
{
    return {code, objectCode, objectCode + QStringLiteral("  ") + name};
}

platform::data::DataPacket errorPacket(const QList<PostingError>& errors)
{
    platform::data::DataPacket packet;
    packet.fields = layouts::erros();
    // Values go in by position, so their order must match the fields of layouts::erros().
    for (const PostingError& error : errors)
        packet.rows.append({error.code, error.object, error.object2});
    return packet;
}

} // namespace appserver
