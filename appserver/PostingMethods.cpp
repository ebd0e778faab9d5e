#include "PostingMethods.h"

#include "MethodRegistry.h"
#include "PostingService.h"
#include "StockRevaluation.h"
#include "StockRevaluator.h"

#include <exception>

namespace appserver {
namespace {

// a history this short is whole again when the answer leaves
constexpr int rowsBeforeAnswer = 50;

} // namespace

void addPostingMethods(MethodRegistry& registry, StockRevaluator& revaluator)
{
    using A = ArgType;
    registry.add({QStringLiteral("Est59000.rdmRetProdAcab"),
                  QStringLiteral("ConfirmaProdAcab"),
                  {A::Packet, A::Packet, A::Packet, A::Text, A::Text, A::Text, A::Text, A::Text,
                   A::Date, A::Date, A::Date, A::Text, A::Boolean, A::Text, A::Text, A::Text},
                  [&revaluator](CallContext& context) {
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
