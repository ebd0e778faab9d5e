#include "StockLedger.h"

#include "PacketQuery.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <platform/data/Abort.h>
#include <tuple>

namespace appserver {
namespace {

// below this a quantity or value is a rounding residue of adding and taking back
constexpr double tolerance = 1e-7;

bool isZero(double value)
{
    return std::abs(value) < tolerance;
}

const QString positionCondition =
    QStringLiteral("CDFILIAL = :branch AND CDPRODESTO = :product AND CDALMOXARIFE = :warehouse"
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
    return a.quantity == b.quantity && a.unitCost == b.unitCost &&
           a.grossUnitCost == b.grossUnitCost;
}

bool sameMovement(const DayMovement& a, const DayMovement& b)
{
    return a.entryQuantity == b.entryQuantity && a.entryValue == b.entryValue &&
           a.entryGrossValue == b.entryGrossValue && a.exitQuantity == b.exitQuantity;
}

const QString positionMarks = QStringLiteral(
    "CDFILIAL = ? AND CDPRODESTO = ? AND CDALMOXARIFE = ? AND CDLOCALESTOQ = ? AND NRLOTEESTQ = ?"
    " AND NRSUBLOTE = ?");

void bindPosition(SqlStatement& query, const StockKey& position)
{
    for (const QString* value : {&position.branch, &position.stockProduct, &position.warehouse,
                                 &position.location, &position.lot, &position.subLot})
        query.add(*value);
}

// the read of so many positions' balances, made once per thread
const QString& balancesText(qsizetype positions)
{
    thread_local QHash<qsizetype, QString> texts;
    QString& text = texts[positions];
    if (text.isEmpty()) {
        QStringList parts;
        for (qsizetype i = 0; i < positions; ++i)
            parts
                << QStringLiteral(
                       "SELECT %1, DTSALDO, QTSALDO, VRCUSTOMEDIO, VRCUSTOBRUT, QTENTRADA, "
                       "VRENTRADA,"
                       " VRENTRADABRUT, QTSAIDA FROM SALDOESTOQUE WHERE %2 AND DTSALDO >= COALESCE("
                       "(SELECT MAX(DTSALDO) FROM SALDOESTOQUE WHERE %2 AND DTSALDO < ?), ?)")
                       .arg(i)
                       .arg(positionMarks);
        text = parts.join(QStringLiteral(" UNION ALL "));
    }
    return text;
}

// positions per balance read: 14 values each
constexpr qsizetype positionsPerRead = 64;

// rows per statement: 14 values each, well under both databases' limits on parameters
constexpr int rowsPerUpsert = 500;

// the upsert of so many balance rows, made once per thread
const QString& upsertText(qsizetype rows)
{
    thread_local QHash<qsizetype, QString> texts;
    QString& text = texts[rows];
    if (text.isEmpty()) {
        QStringList values(rows, QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        text = QStringLiteral(
                   "INSERT INTO SALDOESTOQUE (CDFILIAL, CDPRODESTO, CDALMOXARIFE, CDLOCALESTOQ, "
                   "NRLOTEESTQ,"
                   " NRSUBLOTE, DTSALDO, QTSALDO, VRCUSTOMEDIO, VRCUSTOBRUT, QTENTRADA, VRENTRADA,"
                   " VRENTRADABRUT, QTSAIDA) VALUES %1"
                   " ON CONFLICT (CDFILIAL, CDPRODESTO, CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, "
                   "NRSUBLOTE,"
                   " DTSALDO) DO UPDATE SET QTSALDO = excluded.QTSALDO, VRCUSTOMEDIO = "
                   "excluded.VRCUSTOMEDIO,"
                   " VRCUSTOBRUT = excluded.VRCUSTOBRUT, QTENTRADA = excluded.QTENTRADA,"
                   " VRENTRADA = excluded.VRENTRADA, VRENTRADABRUT = excluded.VRENTRADABRUT,"
                   " QTSAIDA = excluded.QTSAIDA")
                   .arg(values.join(QLatin1Char(',')));
    }
    return text;
}

void upsertBatch(QSqlDatabase& db, const auto& rows)
{
    SqlStatement query(db, upsertText(rows.size()));
    for (const auto& row : rows) {
        const StockKey& p = row.position;
        for (const QVariant& value :
             {QVariant(p.branch), QVariant(p.stockProduct), QVariant(p.warehouse),
              QVariant(p.location), QVariant(p.lot), QVariant(p.subLot), QVariant(row.day),
              QVariant(row.balance.quantity), QVariant(row.balance.unitCost),
              QVariant(row.balance.grossUnitCost), QVariant(row.moved.entryQuantity),
              QVariant(row.moved.entryValue), QVariant(row.moved.entryGrossValue),
              QVariant(row.moved.exitQuantity)})
            query.add(value);
    }
    query.exec(QStringLiteral("Falha ao gravar o saldo de estoque"));
}

} // namespace

bool StockKeyLess::operator()(const StockKey& a, const StockKey& b) const
{
    return std::tie(a.branch, a.stockProduct, a.warehouse, a.location, a.lot, a.subLot) <
           std::tie(b.branch, b.stockProduct, b.warehouse, b.location, b.lot, b.subLot);
}

StockKey StockLedger::keyOfLine(const PostingRecord& line)
{
    return {
        textOf(line, QStringLiteral("CDFILIMOVI")),   textOf(line, QStringLiteral("CDPRODMOVI")),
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
    return isZero(entryQuantity) && isZero(entryValue) && isZero(entryGrossValue) &&
           isZero(exitQuantity);
}

StockBalance StockLedger::closeDay(const StockBalance& previous, const DayMovement& moved)
{
    StockBalance next = previous;
    next.quantity = previous.quantity + moved.entryQuantity - moved.exitQuantity;
    if (moved.entryQuantity > tolerance) {
        // stock below zero carries no value into the average
        const double base = std::max(previous.quantity, 0.0);
        next.unitCost =
            (base * previous.unitCost + moved.entryValue) / (base + moved.entryQuantity);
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
        moved.entryGrossValue =
            sign * (gross.isNull() ? total.toDouble() : gross.toDouble() * quantity);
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
    QList<Moving> positions;
    for (const auto& [position, days] : changes_) {
        Moving moving{position, {}, {}, {}};
        for (auto it = days.cbegin(); it != days.cend(); ++it) {
            if (!it.value().isEmpty())
                moving.days.insert(it.key(), it.value());
        }
        if (!moving.days.isEmpty())
            positions.append(std::move(moving));
    }
    readBalances(db, positions);
    QList<StockKey> negative;
    for (const Moving& moving : std::as_const(positions)) {
        bool turnsNegative = false;
        planPosition(moving, &turnsNegative);
        if (turnsNegative)
            negative.append(moving.position);
    }
    return negative;
}

// per position: the last row before its first day moved, and every row from that day on
void StockLedger::readBalances(QSqlDatabase& db, QList<Moving>& positions)
{
    for (qsizetype start = 0; start < positions.size(); start += positionsPerRead) {
        const qsizetype count = std::min(positionsPerRead, positions.size() - start);
        SqlStatement query(db, balancesText(count));
        for (qsizetype i = 0; i < count; ++i) {
            const Moving& moving = positions[start + i];
            for (int twice = 0; twice < 2; ++twice)
                bindPosition(query, moving.position);
            query.add(moving.days.firstKey());
            query.add(moving.days.firstKey());
        }
        query.exec(QStringLiteral("Falha ao ler o saldo de estoque"));
        while (query.next()) {
            Moving& moving = positions[start + query.value(0).toInt()];
            const StoredDay row{
                databaseDate(query.value(1)),
                {query.value(2).toDouble(), query.value(3).toDouble(), query.value(4).toDouble()},
                {query.value(5).toDouble(), query.value(6).toDouble(), query.value(7).toDouble(),
                 query.value(8).toDouble()}};
            if (row.day < moving.days.firstKey())
                moving.previous = row.balance;
            else
                moving.stored.append(row);
        }
    }
    // in date order here: a sort in the statement would cost SQLite a temporary tree
    for (Moving& moving : positions) {
        std::sort(moving.stored.begin(), moving.stored.end(),
                  [](const StoredDay& a, const StoredDay& b) { return a.day < b.day; });
    }
}

void StockLedger::planPosition(const Moving& moving, bool* turnsNegative)
{
    const StockKey& position = moving.position;
    const QDate lastMoved = moving.days.lastKey();
    double shift = 0;
    for (const DayMovement& moved : moving.days)
        shift += moved.entryQuantity - moved.exitQuantity;

    StockBalance state = moving.previous;
    double oldQuantity = state.quantity;

    // walks the stored days and the days moved together, in date order
    auto change = moving.days.cbegin();
    auto row = moving.stored.cbegin();
    bool shifted = false;
    while (row != moving.stored.cend() || change != moving.days.cend()) {
        const bool takeRow = row != moving.stored.cend() &&
                             (change == moving.days.cend() || row->day <= change.key());
        const QDate day = takeRow ? row->day : change.key();
        DayMovement moved;
        StockBalance stored;
        if (takeRow) {
            stored = row->balance;
            moved = row->moved;
            oldQuantity = stored.quantity;
            ++row;
        }
        const DayMovement storedMoved = moved;
        if (change != moving.days.cend() && change.key() == day) {
            moved += change.value();
            ++change;
        }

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
        const bool rewrite =
            afterMoves
                ? next.unitCost != stored.unitCost || next.grossUnitCost != stored.grossUnitCost
                : !takeRow || !sameBalance(next, stored) || !sameMovement(moved, storedMoved);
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
        runQuery(db,
                 QStringLiteral("DELETE FROM SALDOESTOQUE WHERE %1 AND DTSALDO = :day")
                     .arg(positionCondition),
                 positionParameters(position, day));
    }
    for (const Shift& shift : shifts_) {
        QVariantMap parameters = positionParameters(shift.position, shift.after);
        parameters.insert(QStringLiteral(":quantity"), shift.quantity);
        runQuery(db,
                 QStringLiteral("UPDATE SALDOESTOQUE SET QTSALDO = QTSALDO + :quantity"
                                " WHERE %1 AND DTSALDO > :day")
                     .arg(positionCondition),
                 parameters);
    }
    // after the shift: a rewritten later day holds its whole new balance
    for (qsizetype start = 0; start < upserts_.size(); start += rowsPerUpsert)
        upsertBatch(db, upserts_.mid(start, rowsPerUpsert));
}

} // namespace appserver
