#include "StockLedger.h"

#include "PacketQuery.h"

#include <platform/data/Abort.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace appserver {
namespace {

// below this a quantity or value is a rounding residue of adding and taking back
constexpr double tolerance = 1e-7;

bool isZero(double value) { return std::abs(value) < tolerance; }

const QString positionCondition = QStringLiteral(
    "CDFILIAL = :branch AND CDPRODESTO = :product AND CDALMOXARIFE = :warehouse"
    " AND CDLOCALESTOQ = :location AND NRLOTEESTQ = :lot AND NRSUBLOTE = :subLot");

QVariantMap positionParameters(const StockKey& position, const QDate& day)
{
    return {{QStringLiteral(":branch"), position.branch},
            {QStringLiteral(":product"), position.stockProduct},
            {QStringLiteral(":warehouse"), position.warehouse},
            {QStringLiteral(":location"), position.location},
            {QStringLiteral(":lot"), position.lot},
            {QStringLiteral(":subLot"), position.subLot},
            {QStringLiteral(":day"), day}};
}

bool sameBalance(const StockBalance& a, const StockBalance& b)
{
    return a.quantity == b.quantity && a.unitCost == b.unitCost && a.grossUnitCost == b.grossUnitCost;
}

bool sameMovement(const DayMovement& a, const DayMovement& b)
{
    return a.entryQuantity == b.entryQuantity && a.entryValue == b.entryValue
        && a.entryGrossValue == b.entryGrossValue && a.exitQuantity == b.exitQuantity;
}

// rows per statement: 14 values each, well under both databases' limits on parameters
constexpr int rowsPerUpsert = 500;

void upsertBatch(QSqlDatabase& db, const auto& rows)
{
    QStringList values;
    for (qsizetype i = 0; i < rows.size(); ++i)
        values << QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const QString sql = QStringLiteral(
        "INSERT INTO SALDOESTOQUE (CDFILIAL, CDPRODESTO, CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ,"
        " NRSUBLOTE, DTSALDO, QTSALDO, VRCUSTOMEDIO, VRCUSTOBRUT, QTENTRADA, VRENTRADA,"
        " VRENTRADABRUT, QTSAIDA) VALUES %1"
        " ON CONFLICT (CDFILIAL, CDPRODESTO, CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE,"
        " DTSALDO) DO UPDATE SET QTSALDO = excluded.QTSALDO, VRCUSTOMEDIO = excluded.VRCUSTOMEDIO,"
        " VRCUSTOBRUT = excluded.VRCUSTOBRUT, QTENTRADA = excluded.QTENTRADA,"
        " VRENTRADA = excluded.VRENTRADA, VRENTRADABRUT = excluded.VRENTRADABRUT,"
        " QTSAIDA = excluded.QTSAIDA").arg(values.join(QLatin1Char(',')));
    SqlStatement query(db, sql);
    for (const auto& row : rows) {
        const StockKey& p = row.position;
        for (const QVariant& value :
             {QVariant(p.branch), QVariant(p.stockProduct), QVariant(p.warehouse), QVariant(p.location),
              QVariant(p.lot), QVariant(p.subLot), QVariant(row.day),
              QVariant(row.balance.quantity), QVariant(row.balance.unitCost),
              QVariant(row.balance.grossUnitCost), QVariant(row.moved.entryQuantity),
              QVariant(row.moved.entryValue), QVariant(row.moved.entryGrossValue),
              QVariant(row.moved.exitQuantity)})
            query.query().addBindValue(value);
    }
    query.exec(QStringLiteral("Falha ao gravar o saldo de estoque"));
}

} // namespace

bool StockKeyLess::operator()(const StockKey& a, const StockKey& b) const
{
    return std::tie(a.branch, a.stockProduct, a.warehouse, a.location, a.lot, a.subLot)
         < std::tie(b.branch, b.stockProduct, b.warehouse, b.location, b.lot, b.subLot);
}

StockKey StockLedger::keyOfLine(const PostingRecord& line)
{
    return {textOf(line, QStringLiteral("CDFILIMOVI")),   textOf(line, QStringLiteral("CDPRODMOVI")),
            textOf(line, QStringLiteral("CDALMOXARIFE")), textOf(line, QStringLiteral("CDLOCALESTOQ")),
            textOf(line, QStringLiteral("NRLOTEESTQ")),   textOf(line, QStringLiteral("NRSUBLOTE"))};
}

DayMovement& DayMovement::operator+=(const DayMovement& other)
{
    entryQuantity += other.entryQuantity;
    entryValue += other.entryValue;
    entryGrossValue += other.entryGrossValue;
    exitQuantity += other.exitQuantity;
    return *this;
}

bool DayMovement::isEmpty() const
{
    return isZero(entryQuantity) && isZero(entryValue) && isZero(entryGrossValue)
        && isZero(exitQuantity);
}

StockBalance StockLedger::closeDay(const StockBalance& previous, const DayMovement& moved)
{
    StockBalance next = previous;
    next.quantity = previous.quantity + moved.entryQuantity - moved.exitQuantity;
    if (moved.entryQuantity > tolerance) {
        // stock below zero carries no value into the average
        const double base = std::max(previous.quantity, 0.0);
        next.unitCost = (base * previous.unitCost + moved.entryValue) / (base + moved.entryQuantity);
        next.grossUnitCost =
            (base * previous.grossUnitCost + moved.entryGrossValue) / (base + moved.entryQuantity);
    }
    return next;
}

void StockLedger::add(const PostingRecord& line, bool entry, int sign)
{
    const double quantity = numberOf(line, QStringLiteral("QTLANCTOEST"));
    DayMovement moved;
    if (entry) {
        const QVariant total = line.value(QStringLiteral("VRTOTLANCTO"));
        const QVariant gross = line.value(QStringLiteral("VRLANCTOBRUT"));
        moved.entryQuantity = sign * quantity;
        moved.entryValue = sign * total.toDouble();
        moved.entryGrossValue = sign * (gross.isNull() ? total.toDouble() : gross.toDouble() * quantity);
    } else {
        moved.exitQuantity = sign * quantity;
    }
    changes_[keyOfLine(line)][dateOf(line, QStringLiteral("DTLANCMOVI"))] += moved;
}

QDate StockLedger::firstDay() const
{
    QDate first;
    for (const auto& [position, days] : changes_) {
        for (auto it = days.cbegin(); it != days.cend(); ++it) {
            if (!it.value().isEmpty() && (first.isNull() || it.key() < first))
                first = it.key();
        }
    }
    return first;
}

QList<StockKey> StockLedger::plan(QSqlDatabase& db)
{
    upserts_.clear();
    removals_.clear();
    shifts_.clear();
    QList<StockKey> negative;
    for (const auto& [position, days] : changes_) {
        bool turnsNegative = false;
        planPosition(db, position, days, &turnsNegative);
        if (turnsNegative)
            negative.append(position);
    }
    return negative;
}

void StockLedger::planPosition(QSqlDatabase& db, const StockKey& position,
                               const QMap<QDate, DayMovement>& changes, bool* turnsNegative)
{
    QMap<QDate, DayMovement> moving;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (!it.value().isEmpty())
            moving.insert(it.key(), it.value());
    }
    if (moving.isEmpty())
        return;
    const QDate from = moving.firstKey();
    const QDate lastMoved = moving.lastKey();
    double shift = 0;
    for (const DayMovement& moved : std::as_const(moving))
        shift += moved.entryQuantity - moved.exitQuantity;

    StockBalance state;
    SqlStatement previous = runQuery(
        db, QStringLiteral("SELECT QTSALDO, VRCUSTOMEDIO, VRCUSTOBRUT FROM SALDOESTOQUE WHERE %1"
                           " AND DTSALDO < :day ORDER BY DTSALDO DESC LIMIT 1").arg(positionCondition),
        positionParameters(position, from));
    if (previous.next())
        state = {previous.value(0).toDouble(), previous.value(1).toDouble(), previous.value(2).toDouble()};
    double oldQuantity = state.quantity;

    SqlStatement later = runQuery(
        db, QStringLiteral("SELECT DTSALDO, QTSALDO, VRCUSTOMEDIO, VRCUSTOBRUT, QTENTRADA, VRENTRADA,"
                           " VRENTRADABRUT, QTSAIDA FROM SALDOESTOQUE WHERE %1 AND DTSALDO >= :day"
                           " ORDER BY DTSALDO").arg(positionCondition),
        positionParameters(position, from));

    // walks the stored days and the days moved together, in date order
    auto change = moving.cbegin();
    bool haveRow = later.next();
    bool shifted = false;
    while (haveRow || change != moving.cend()) {
        const QDate rowDay = haveRow ? databaseDate(later.value(0)) : QDate();
        const bool takeRow = haveRow && (change == moving.cend() || rowDay <= change.key());
        const QDate day = takeRow ? rowDay : change.key();
        DayMovement moved;
        StockBalance stored;
        if (takeRow) {
            stored = {later.value(1).toDouble(), later.value(2).toDouble(), later.value(3).toDouble()};
            moved = {later.value(4).toDouble(), later.value(5).toDouble(), later.value(6).toDouble(),
                     later.value(7).toDouble()};
            oldQuantity = stored.quantity;
        }
        const DayMovement storedMoved = moved;
        if (change != moving.cend() && change.key() == day) {
            moved += change.value();
            ++change;
        }
        if (takeRow)
            haveRow = later.next();

        if (moved.isEmpty()) {
            // nothing left on that day: the day has no balance row of its own any more
            if (takeRow)
                removals_.append({position, day});
            continue;
        }
        StockBalance next = closeDay(state, moved);
        const bool afterMoves = day > lastMoved;
        if (afterMoves) {
            // a later day keeps its movements: its quantity moves by the shift, in one statement
            next.quantity = stored.quantity + shift;
            shifted = true;
        }
        if (next.quantity < -tolerance && next.quantity < oldQuantity - tolerance)
            *turnsNegative = true;
        const bool rewrite = afterMoves ? next.unitCost != stored.unitCost
                                              || next.grossUnitCost != stored.grossUnitCost
                                        : !takeRow || !sameBalance(next, stored)
                                              || !sameMovement(moved, storedMoved);
        if (rewrite)
            upserts_.append({position, day, next, moved});
        state = next;
    }
    if (shifted && shift != 0)
        shifts_.append({position, lastMoved, shift});
}

void StockLedger::write(QSqlDatabase& db) const
{
    for (const auto& [position, day] : removals_) {
        runQuery(db, QStringLiteral("DELETE FROM SALDOESTOQUE WHERE %1 AND DTSALDO = :day")
                         .arg(positionCondition),
                 positionParameters(position, day));
    }
    for (const Shift& shift : shifts_) {
        QVariantMap parameters = positionParameters(shift.position, shift.after);
        parameters.insert(QStringLiteral(":quantity"), shift.quantity);
        runQuery(db, QStringLiteral("UPDATE SALDOESTOQUE SET QTSALDO = QTSALDO + :quantity"
                                    " WHERE %1 AND DTSALDO > :day").arg(positionCondition),
                 parameters);
    }
    // after the shift: a rewritten later day holds its whole new balance
    for (qsizetype start = 0; start < upserts_.size(); start += rowsPerUpsert)
        upsertBatch(db, upserts_.mid(start, rowsPerUpsert));
}

} // namespace appserver
