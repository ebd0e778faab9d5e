#include "PostingMethods.h"

#include "MethodRegistry.h"
#include "PostingService.h"

#include <platform/data/Abort.h>
#include <platform/data/DataPacket.h>

namespace appserver {
namespace {

// a posting holds the database's write lock while it runs: one of thousands of lines kept the
// others waiting past their own time to start
void refuseTooManyLines(const QVariant& items, int mostLines)
{
    if (items.metaType().id() != qMetaTypeId<platform::data::ChangePacket>())
        return;
    const qsizetype lines = items.value<platform::data::ChangePacket>().changes.size();
    if (lines > mostLines)
        throw platform::Error(
            QStringLiteral("A retirada tem %1 itens; o máximo por lançamento é %2.")
                .arg(lines)
                .arg(mostLines));
}

} // namespace

void addPostingMethods(MethodRegistry& registry, int mostLines)
{
    using A = ArgType;
    registry.add({QStringLiteral("Est59000.rdmRetProdAcab"),
                  QStringLiteral("ConfirmaProdAcab"),
                  {A::Packet, A::Packet, A::Packet, A::Text, A::Text, A::Text, A::Text, A::Text,
                   A::Date, A::Date, A::Date, A::Text, A::Boolean, A::Text, A::Text, A::Text},
                  [mostLines](CallContext& context) {
                      refuseTooManyLines(context.args.value(2), mostLines);
                      return PostingService(context.db, context.operatorCode)
                          .run(context.args, context.changedArgs);
                  },
                  /*writes=*/true});
}

} // namespace appserver
