#include "StockLedger.h"

#include "PacketQuery.h"
#include "StockPosition.h"

#include <QSqlQuery>

namespace appserver {
namespace {

QVariantMap keyParameters(const StockKey& key)
{
    return {{QStringLiteral(":branch"), key.branch},   {QStringLiteral(":product"), key.stockProduct},
            {QStringLiteral(":warehouse"), key.warehouse}, {QStringLiteral(":location"), key.location},
            {QStringLiteral(":lot"), key.lot},         {QStringLiteral(":subLot"), key.subLot}};
}

const QString keyCondition = QStringLiteral(
    " CDFILIAL = :branch AND CDPRODESTO = :product AND CDALMOXARIFE = :warehouse"
    " AND CDLOCALESTOQ = :location AND NRLOTEESTQ = :lot AND NRSUBLOTE = :subLot");

double averaged(double oldQuantity, double oldCost, double quantity, double cost)
{
    // a position at or below zero takes the entry's cost as it stands
    if (oldQuantity <= 0 || oldQuantity + quantity <= 0)
        return cost;
    return (oldQuantity * oldCost + quantity * cost) / (oldQuantity + quantity);
}

} // namespace

void StockLedger::applyMovement(QSqlDatabase& db, const StockKey& key, const QDate& date,
                                double quantity, double unitCost, double grossUnitCost)
{
    const StockBalance before = StockPosition::balanceOn(db, key, date);
    StockBalance after = before;
    after.quantity += quantity;
    if (quantity > 0) {
        after.unitCost = averaged(before.quantity, before.unitCost, quantity, unitCost);
        after.grossUnitCost = averaged(before.quantity, before.grossUnitCost, quantity, grossUnitCost);
    }

    QVariantMap parameters = keyParameters(key);
    parameters.insert(QStringLiteral(":date"), date);
    parameters.insert(QStringLiteral(":quantity"), after.quantity);
    parameters.insert(QStringLiteral(":cost"), after.unitCost);
    parameters.insert(QStringLiteral(":gross"), after.grossUnitCost);
    QSqlQuery update = runQuery(db,
                                QStringLiteral("UPDATE SALDOESTOQUE SET QTSALDO = :quantity,"
                                               " VRCUSTOMEDIO = :cost, VRCUSTOBRUT = :gross WHERE")
                                    + keyCondition + QStringLiteral(" AND DTSALDO = :date"),
                                parameters);
    if (update.numRowsAffected() == 0)
        runQuery(db,
                 QStringLiteral("INSERT INTO SALDOESTOQUE (CDFILIAL, CDPRODESTO, CDALMOXARIFE,"
                                " CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE, DTSALDO, QTSALDO,"
                                " VRCUSTOMEDIO, VRCUSTOBRUT) VALUES (:branch, :product, :warehouse,"
                                " :location, :lot, :subLot, :date, :quantity, :cost, :gross)"),
                 parameters);

    QVariantMap later = keyParameters(key);
    later.insert(QStringLiteral(":date"), date);
    later.insert(QStringLiteral(":quantity"), quantity);
    runQuery(db,
             QStringLiteral("UPDATE SALDOESTOQUE SET QTSALDO = QTSALDO + :quantity WHERE")
                 + keyCondition + QStringLiteral(" AND DTSALDO > :date"),
             later);
}

} // namespace appserver
