#include "PostingMethods.h"

#include "MethodRegistry.h"
#include "PostingService.h"
#include "StockRevaluation.h"
#include "StockRevaluator.h"

#include <exception>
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

// a history this short is whole again when the answer leaves
constexpr int rowsBeforeAnswer = 50;

} // namespace

void addPostingMethods(MethodRegistry& registry, int mostLines, StockRevaluator& revaluator)
{
    using A = ArgType;
    registry.add({QStringLiteral("Est59000.rdmRetProdAcab"),
                  QStringLiteral("ConfirmaProdAcab"),
                  {A::Packet, A::Packet, A::Packet, A::Text, A::Text, A::Text, A::Text, A::Text,
                   A::Date, A::Date, A::Date, A::Text, A::Boolean, A::Text, A::Text, A::Text},
                  [mostLines, &revaluator](CallContext& context) {
                      refuseTooManyLines(context.args.value(2), mostLines);
                      PostingService service(context.db, context.operatorCode);
                      QVariant answer = service.run(context.args, context.changedArgs);
                      if (service.leavesPending())
                          context.afterCommit = [&revaluator, &db = context.db] {
                              // the posting is stored: a failure here is the revaluator's to
                              // take up again, not the clerk's
                              try {
                                  if (StockRevaluation::catchUp(db, rowsBeforeAnswer))
                                      revaluator.wake();
                              } catch (const std::exception&) {
                                  revaluator.wake();
                              }
                          };
                      return answer;
                  },
                  /*writes=*/true});
}

} // namespace appserver
