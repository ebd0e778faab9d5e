/*
 * Brings stale balance rows up to date in bounded steps. In each transaction catchUp picks a
 * pending position, locks it and reads its pending day again; revalue then walks the rows from
 * there through StockLedger::closeDay, stores those that changed and moves the pending day on
 * before the commit. What the row limit does not cover is left for a later call.
 */
#include "StockRevaluation.h"

#include "PostingRecord.h"
#include "SqlStatement.h"
#include "StockLedger.h"
#include "WriteTransaction.h"

#include <QSqlDatabase>
#include <algorithm>
#include <optional>

namespace appserver::StockRevaluation {
namespace {

// rows per transaction: short enough that SQLite's single writer lets the others in between
constexpr int rowsPerTransaction = 2000;

struct Pending {
    StockKey position;
    QDate day;
};

std::optional<Pending> somePending(QSqlDatabase& db)
{
    SqlStatement query(db, QStringLiteral("SELECT CDFILIAL, CDPRODESTO, CDALMOXARIFE,"
                                          " CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE, DTRECALCULO"
                                          " FROM SALDOPENDENTE LIMIT 1"));
    query.exec(QStringLiteral("Falha ao ler o saldo de estoque"));
    if (!query.next())
        return std::nullopt;
    return Pending{{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                    query.value(3).toString(), query.value(4).toString(),
                    query.value(5).toString()},
                   databaseDate(query.value(6))};
}

// read again once the position is held: a posting may have moved it meanwhile
QDate pendingDay(QSqlDatabase& db, const StockKey& position)
{
    SqlStatement query(
        db, QStringLiteral("SELECT DTRECALCULO FROM SALDOPENDENTE WHERE %1").arg(positionMarks));
    bindPosition(query, position);
    query.exec(QStringLiteral("Falha ao ler o saldo de estoque"));
    return query.next() ? databaseDate(query.value(0)) : QDate();
}

// A null day deletes the row, so somePending no longer finds the position. In the UPDATE the day's
// mark comes before those of the position, so it must be added first.
void setPending(QSqlDatabase& db, const StockKey& position, const QDate& day)
{
    SqlStatement query(
        db, day.isNull() ? QStringLiteral("DELETE FROM SALDOPENDENTE WHERE %1").arg(positionMarks)
                         : QStringLiteral("UPDATE SALDOPENDENTE SET DTRECALCULO = ?"
                                          " WHERE %1")
                               .arg(positionMarks));
    if (!day.isNull())
        query.add(day);
    bindPosition(query, position);
    query.exec(QStringLiteral("Falha ao gravar o saldo de estoque"));
}

// recomputes up to `rows` rows from the pending day; answers how many it went through
int revalue(QSqlDatabase& db, const StockKey& position, const QDate& pending, int rows)
{
    // Starts at the last row before the pending day, or at the pending day when there is none.
    // With 3 rows to do, day 10 pending and a row every day, days 9 to 13 are read: 9 gives the
    // opening balance, 10 to 12 are recomputed and 13 becomes the new pending day.
    SqlStatement query(db, QStringLiteral("SELECT DTSALDO, QTSALDO, VRCUSTOMEDIO, VRCUSTOBRUT,"
                                          " QTENTRADA, VRENTRADA, VRENTRADABRUT, QTSAIDA"
                                          " FROM SALDOESTOQUE WHERE %1 AND DTSALDO >= COALESCE("
                                          "(SELECT MAX(DTSALDO) FROM SALDOESTOQUE WHERE %1"
                                          " AND DTSALDO < ?), ?) ORDER BY DTSALDO LIMIT ?")
                               .arg(positionMarks));
    bindPosition(query, position);
    bindPosition(query, position);
    query.add(pending);
    query.add(pending);
    query.add(rows + 2); // the exact row before, and the first one left for later
    query.exec(QStringLiteral("Falha ao ler o saldo de estoque"));

    StockBalance state;
    QList<BalanceRow> changed;
    int done = 0;
    // Stays null when the rows run out within the limit, and setPending then clears the position.
    QDate next;
    while (query.next()) {
        const QDate day = databaseDate(query.value(0));
        const StockBalance stored{query.value(1).toDouble(), query.value(2).toDouble(),
                                  query.value(3).toDouble()};
        if (day < pending) {
            state = stored;
            continue;
        }
        if (done == rows) {
            next = day;
            break;
        }
        const DayMovement moved{query.value(4).toDouble(), query.value(5).toDouble(),
                                query.value(6).toDouble(), query.value(7).toDouble()};
        state = StockLedger::closeDay(state, moved);
        // An unchanged row is not stored again, but the walk goes on, as a later one may still
        // differ.
        if (state.quantity != stored.quantity || state.unitCost != stored.unitCost ||
            state.grossUnitCost != stored.grossUnitCost)
            changed.append({position, day, state, moved});
        ++done;
    }
    StockLedger::storeRows(db, changed);
    setPending(db, position, next);
    // Counts at least one, so that a position without rows from its pending day on still uses up
    // some of catchUp's limit.
    return std::max(done, 1);
}

} // namespace

bool catchUp(QSqlDatabase& db, int rows)
{
    while (rows > 0) {
        WriteTransaction transaction(db);
        const std::optional<Pending> found = somePending(db);
        if (!found)
            return false;
        // StockLedger::plan takes the same lock, so the day must be read after it, not before.
        StockLedger::lockPositions(db, {found->position});
        const QDate pending = pendingDay(db, found->position);
        // A limit of 5000 on one long position is spent as 2000, 2000 and 1000 rows. If the
        // position is no longer pending, the limit is untouched and the loop looks for another.
        if (!pending.isNull())
            rows -= revalue(db, found->position, pending, std::min(rows, rowsPerTransaction));
        transaction.commit();
    }
    return somePending(db).has_value();
}

} // namespace appserver::StockRevaluation
