#include "StockPosition.h"

#include "PacketQuery.h"

#include <QSqlQuery>
#include <QVariantMap>

namespace appserver {
namespace {

QVariantMap keyParameters(const StockKey& key, const QDate& date)
{
    return {{QStringLiteral(":branch"), key.branch},
            {QStringLiteral(":product"), key.stockProduct},
            {QStringLiteral(":warehouse"), key.warehouse},
            {QStringLiteral(":location"), key.location},
            {QStringLiteral(":lot"), key.lot},
            {QStringLiteral(":subLot"), key.subLot},
            {QStringLiteral(":date"), date}};
}

bool isExact(const StockKey& key)
{
    return !key.warehouse.isEmpty() && !key.location.isEmpty() && !key.lot.isEmpty() &&
           !key.subLot.isEmpty();
}

} // namespace

StockBalance StockPosition::balanceOn(QSqlDatabase& db, const StockKey& key, const QDate& date)
{
    SqlStatement query = runQuery(
        db,
        QStringLiteral("SELECT QTSALDO, VRCUSTOMEDIO, VRCUSTOBRUT FROM SALDOESTOQUE"
                       " WHERE CDFILIAL = :branch AND CDPRODESTO = :product"
                       " AND CDALMOXARIFE = :warehouse AND CDLOCALESTOQ = :location"
                       " AND NRLOTEESTQ = :lot AND NRSUBLOTE = :subLot AND DTSALDO <= :date"
                       " ORDER BY DTSALDO DESC LIMIT 1"),
        keyParameters(key, date));
    if (!query.next())
        return {};
    return {query.value(0).toDouble(), query.value(1).toDouble(), query.value(2).toDouble()};
}

QList<StockPosition::Entry> StockPosition::positionsOn(QSqlDatabase& db, const StockKey& filter,
                                                       const QDate& date)
{
    // the fixed conditions below only choose which parameters take part; no request text
    // reaches the statement
    QString sql = QStringLiteral("SELECT S.CDALMOXARIFE, S.CDLOCALESTOQ, S.NRLOTEESTQ, S.NRSUBLOTE,"
                                 " S.QTSALDO, S.VRCUSTOMEDIO, S.VRCUSTOBRUT FROM SALDOESTOQUE S"
                                 " WHERE S.CDFILIAL = :branch AND S.CDPRODESTO = :product");
    if (!filter.warehouse.isEmpty())
        sql += QStringLiteral(" AND S.CDALMOXARIFE = :warehouse");
    if (!filter.location.isEmpty())
        sql += QStringLiteral(" AND S.CDLOCALESTOQ = :location");
    if (!filter.lot.isEmpty())
        sql += QStringLiteral(" AND S.NRLOTEESTQ = :lot");
    if (!filter.subLot.isEmpty())
        sql += QStringLiteral(" AND S.NRSUBLOTE = :subLot");
    sql += QStringLiteral(
        " AND S.DTSALDO = (SELECT MAX(T.DTSALDO) FROM SALDOESTOQUE T"
        " WHERE T.CDFILIAL = S.CDFILIAL AND T.CDPRODESTO = S.CDPRODESTO"
        " AND T.CDALMOXARIFE = S.CDALMOXARIFE AND T.CDLOCALESTOQ = S.CDLOCALESTOQ"
        " AND T.NRLOTEESTQ = S.NRLOTEESTQ AND T.NRSUBLOTE = S.NRSUBLOTE AND T.DTSALDO <= :date)"
        " ORDER BY S.CDALMOXARIFE, S.CDLOCALESTOQ, S.NRLOTEESTQ, S.NRSUBLOTE");
    QVariantMap parameters = keyParameters(filter, date);
    for (const auto& [name, code] :
         {std::pair{":warehouse", filter.warehouse}, std::pair{":location", filter.location},
          std::pair{":lot", filter.lot}, std::pair{":subLot", filter.subLot}})
        if (code.isEmpty())
            parameters.remove(QLatin1String(name));

    SqlStatement query = runQuery(db, sql, parameters);
    QList<Entry> entries;
    while (query.next()) {
        Entry entry;
        entry.key = {filter.branch,
                     filter.stockProduct,
                     query.value(0).toString(),
                     query.value(1).toString(),
                     query.value(2).toString(),
                     query.value(3).toString()};
        entry.balance = {query.value(4).toDouble(), query.value(5).toDouble(),
                         query.value(6).toDouble()};
        entries.append(entry);
    }
    return entries;
}

StockBalance StockPosition::totalOn(QSqlDatabase& db, const StockKey& filter, const QDate& date)
{
    if (isExact(filter))
        return balanceOn(db, filter, date);
    const QList<Entry> entries = positionsOn(db, filter, date);
    if (entries.isEmpty())
        return {};
    StockBalance total;
    double costWeight = 0;
    for (const Entry& entry : entries) {
        total.quantity += entry.balance.quantity;
        if (entry.balance.quantity > 0) {
            total.unitCost += entry.balance.unitCost * entry.balance.quantity;
            total.grossUnitCost += entry.balance.grossUnitCost * entry.balance.quantity;
            costWeight += entry.balance.quantity;
        }
    }
    if (costWeight > 0) {
        total.unitCost /= costWeight;
        total.grossUnitCost /= costWeight;
    } else {
        total.unitCost = entries.first().balance.unitCost;
        total.grossUnitCost = entries.first().balance.grossUnitCost;
    }
    return total;
}

} // namespace appserver
