#include "PostingMethods.h"

#include "MethodRegistry.h"
#include "PostingService.h"

namespace appserver {

void addPostingMethods(MethodRegistry& registry)
{
    using A = ArgType;
    registry.add({QStringLiteral("Est59000.rdmRetProdAcab"),
                  QStringLiteral("ConfirmaProdAcab"),
                  {A::Packet, A::Packet, A::Packet, A::Text, A::Text, A::Text, A::Text, A::Text,
                   A::Date, A::Date, A::Date, A::Text, A::Boolean, A::Text, A::Text, A::Text},
                  [](CallContext& context) {
                      return PostingService(context.db, context.operatorCode)
                          .run(context.args, context.changedArgs);
                  },
                  /*writes=*/true});
}

} // namespace appserver
