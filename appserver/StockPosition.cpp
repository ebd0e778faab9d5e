#include "StockPosition.h"

#include "PacketQuery.h"
#include "StockLedger.h"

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

// The marks are positional, so the columns must stay in the order in which bindPosition adds the
// codes.
const QString rowPositionMarks = QStringLiteral(
    "S.CDFILIAL = ? AND S.CDPRODESTO = ? AND S.CDALMOXARIFE = ? AND S.CDLOCALESTOQ = ?"
    " AND S.NRLOTEESTQ = ? AND S.NRSUBLOTE = ?");

// An empty code is a wildcard in positionsOn but would be compared literally in balanceOn, so a
// single empty one rules the direct seek out. Branch and product are not tested, since both ways
// take them as given.
bool isExact(const StockKey& key)
{
    return !key.warehouse.isEmpty() && !key.location.isEmpty() && !key.lot.isEmpty() &&
           !key.subLot.isEmpty();
}

} // namespace

// One statement, so one snapshot: the position's pending day, and the rows its balance on the
// date is worked out from. Without a pending day on or before the date, that is the latest row;
// with one, the rows from the last exact one before it to the date, walked day by day. The first
// of those days is a subquery of nothing but the position and the date, worked out once: the rows
// are then one range of the key, however long the history before it.
StockBalance StockPosition::balanceOn(QSqlDatabase& db, const StockKey& key, const QDate& date)
{
    // made once: every position read runs it
    static const QString text =
        QStringLiteral(
            "WITH P(M) AS (SELECT MAX(DTRECALCULO) FROM SALDOPENDENTE WHERE %1)"
            " SELECT S.DTSALDO, S.QTSALDO, S.VRCUSTOMEDIO, S.VRCUSTOBRUT, S.QTENTRADA,"
            " S.VRENTRADA, S.VRENTRADABRUT, S.QTSAIDA, P.M FROM SALDOESTOQUE S CROSS JOIN P"
            " WHERE %2 AND S.DTSALDO >= (SELECT CASE WHEN Q.M <= ? THEN COALESCE((SELECT"
            " MAX(DTSALDO) FROM SALDOESTOQUE WHERE %1 AND DTSALDO < Q.M), Q.M) ELSE (SELECT"
            " MAX(DTSALDO) FROM SALDOESTOQUE WHERE %1 AND DTSALDO <= ?) END FROM P Q)"
            " AND S.DTSALDO <= ? ORDER BY S.DTSALDO")
            .arg(positionMarks, rowPositionMarks);
    SqlStatement query(db, text);
    bindPosition(query, key);
    bindPosition(query, key);
    query.add(date);
    bindPosition(query, key);
    bindPosition(query, key);
    query.add(date);
    query.add(date);
    query.exec(QStringLiteral("Falha ao ler o saldo de estoque"));
    StockBalance balance;
    bool first = true;
    while (query.next()) {
        const QDate day = databaseDate(query.value(0));
        const QDate pending = databaseDate(query.value(8));
        if (first && (pending.isNull() || day < pending)) {
            balance = {query.value(1).toDouble(), query.value(2).toDouble(),
                       query.value(3).toDouble()};
        } else {
            balance = StockLedger::closeDay(balance,
                                            {query.value(4).toDouble(), query.value(5).toDouble(),
                                             query.value(6).toDouble(), query.value(7).toDouble()});
        }
        first = false;
    }
    return balance;
}

QList<StockPosition::Entry> StockPosition::positionsOn(QSqlDatabase& db, const StockKey& filter,
                                                       const QDate& date)
{
    // the fixed conditions below only choose which parameters take part; no request text
    // reaches the statement. Each position's latest day comes from one pass over the product's
    // keys, and its row by a seek: a subquery per row would seek once for every day held.
    QString latest = QStringLiteral("SELECT CDFILIAL, CDPRODESTO, CDALMOXARIFE, CDLOCALESTOQ,"
                                    " NRLOTEESTQ, NRSUBLOTE, MAX(DTSALDO) AS D FROM SALDOESTOQUE"
                                    " WHERE CDFILIAL = :branch AND CDPRODESTO = :product"
                                    " AND DTSALDO <= :date");
    if (!filter.warehouse.isEmpty())
        latest += QStringLiteral(" AND CDALMOXARIFE = :warehouse");
    if (!filter.location.isEmpty())
        latest += QStringLiteral(" AND CDLOCALESTOQ = :location");
    if (!filter.lot.isEmpty())
        latest += QStringLiteral(" AND NRLOTEESTQ = :lot");
    if (!filter.subLot.isEmpty())
        latest += QStringLiteral(" AND NRSUBLOTE = :subLot");
    latest += QStringLiteral(" GROUP BY CDFILIAL, CDPRODESTO, CDALMOXARIFE, CDLOCALESTOQ,"
                             " NRLOTEESTQ, NRSUBLOTE");
    // CROSS JOIN keeps SQLite from walking the rows and looking each up among the latest
    const QString sql =
        QStringLiteral("SELECT S.CDALMOXARIFE, S.CDLOCALESTOQ, S.NRLOTEESTQ, S.NRSUBLOTE,"
                       " S.QTSALDO, S.VRCUSTOMEDIO, S.VRCUSTOBRUT, (SELECT P.DTRECALCULO"
                       " FROM SALDOPENDENTE P WHERE P.CDFILIAL = S.CDFILIAL"
                       " AND P.CDPRODESTO = S.CDPRODESTO AND P.CDALMOXARIFE = S.CDALMOXARIFE"
                       " AND P.CDLOCALESTOQ = S.CDLOCALESTOQ"
                       " AND P.NRLOTEESTQ = S.NRLOTEESTQ AND P.NRSUBLOTE = S.NRSUBLOTE)"
                       " FROM (%1) L CROSS JOIN SALDOESTOQUE S"
                       " WHERE S.CDFILIAL = L.CDFILIAL AND S.CDPRODESTO = L.CDPRODESTO"
                       " AND S.CDALMOXARIFE = L.CDALMOXARIFE AND S.CDLOCALESTOQ = L.CDLOCALESTOQ"
                       " AND S.NRLOTEESTQ = L.NRLOTEESTQ AND S.NRSUBLOTE = L.NRSUBLOTE"
                       " AND S.DTSALDO = L.D"
                       " ORDER BY S.CDALMOXARIFE, S.CDLOCALESTOQ, S.NRLOTEESTQ, S.NRSUBLOTE")
            .arg(latest);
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
        const QDate pending = databaseDate(query.value(7));
        // a pending position's rows from that day on are worked out again, on their own
        if (!pending.isNull() && pending <= date)
            entry.balance = balanceOn(db, entry.key, date);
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
        // Positions at zero or below count in the quantity but not in the costs. With 10 at 2.00,
        // 30 at 4.00 and -5 at 9.00 the quantity is 35 and the cost (20 + 120) / 40 = 3.50, so the
        // weight is kept apart from the total.
        if (entry.balance.quantity > 0) {
            total.unitCost += entry.balance.unitCost * entry.balance.quantity;
            total.grossUnitCost += entry.balance.grossUnitCost * entry.balance.quantity;
            costWeight += entry.balance.quantity;
        }
    }
    // Until here the unit costs hold sums of value. With no positive quantity there is no weight
    // to divide by, so the first entry in the list's order lends its costs.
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
