/*
 * Turns stock movements into new daily balances, first in memory and then in the database. `add`
 * sums the movements by position and day, `plan` locks and reads what is stored and works out rows
 * to write, rows to remove, index changes and pending days, and `write` stores these, so the calls
 * must come in that order. SQLite and PostgreSQL use different statements, but both deliver
 * balance rows in the same columns, so one method takes them in and the calculation after it is
 * shared.
 */
#include "StockLedger.h"

#include "PacketQuery.h"
#include "WriteBatch.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>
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

// Named marks for `runQuery`; the names must match the keys of `positionParameters`, which also
// supplies :day for the condition the caller appends.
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

// Compares exactly, without the tolerance: a stored row is left alone only when the calculation
// gives the very same numbers again.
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

// position i's values in the balance read are the numbered marks from this one on, each bound
// once: the six codes, the first day moved and the last
int firstBalanceMark(qsizetype position)
{
    // Position 0 has marks 1 to 8 and position 1 has marks 9 to 16; a full read of 64 positions
    // ends at mark 512.
    return int(8 * position) + 1;
}

// the read of so many positions' balances, made once per thread: for each, kind 0 the rows
// from the last before its first day moved to its last day moved, kind 1 its first row after
// that, kind 2 its pending day
const QString& balancesText(qsizetype positions)
{
    // A cache per thread needs no lock. The reference returned points into the hash, so use it
    // before asking for another count, which may move the entries.
    thread_local QHash<qsizetype, QString> texts;
    QString& text = texts[positions];
    if (text.isEmpty()) {
        QStringList parts;
        for (qsizetype i = 0; i < positions; ++i) {
            const int first = firstBalanceMark(i);
            const QString position = numberedPositionMarks(first);
            // The COALESCE picks where the range starts: with rows on days 3, 5 and 10 and
            // movements from day 6 to 12, it starts at 5 and reads 5 and 10. Without an earlier
            // row it starts at the first day moved. Kinds 1 and 2 are aggregates, so each gives
            // one row per position even when nothing matches, with a null day.
            parts << QStringLiteral(
                         "SELECT %1, 0, DTSALDO, QTSALDO, VRCUSTOMEDIO, VRCUSTOBRUT, QTENTRADA,"
                         " VRENTRADA, VRENTRADABRUT, QTSAIDA FROM SALDOESTOQUE WHERE %2"
                         " AND DTSALDO >= COALESCE((SELECT MAX(DTSALDO) FROM SALDOESTOQUE"
                         " WHERE %2 AND DTSALDO < ?%3), ?%3) AND DTSALDO <= ?%4"
                         " UNION ALL SELECT %1, 1, MIN(DTSALDO), NULL, NULL, NULL, NULL, NULL,"
                         " NULL, NULL FROM SALDOESTOQUE WHERE %2 AND DTSALDO > ?%4"
                         " UNION ALL SELECT %1, 2, MAX(DTRECALCULO), NULL, NULL, NULL, NULL, NULL,"
                         " NULL, NULL FROM SALDOPENDENTE WHERE %2")
                         .arg(i)
                         .arg(position)
                         .arg(first + 6)
                         .arg(first + 7);
        }
        // UNION ALL promises no row order, so the first two columns say which position and which
        // kind a row belongs to.
        text = parts.join(QStringLiteral(" UNION ALL "));
    }
    return text;
}

// positions per balance read on SQLite: 8 values each
constexpr qsizetype positionsPerRead = 64;

// The same read on PostgreSQL, of every position at once from one JSON parameter; each range is
// read by its own index seek (the OFFSET keeps the planner from joining the tables whole).
const QString& postgresqlBalancesText()
{
    // The text does not depend on the number of positions, so one copy serves every call. In K, i
    // is the position's number in the list, f its first day moved and z its last. The columns
    // follow the SQLite read, as `takeBalanceRow` reads them by number.
    static const QString text =
        QStringLiteral(
            "WITH K AS (%1)"
            " SELECT K.i, 0, S.DTSALDO, S.QTSALDO, S.VRCUSTOMEDIO, S.VRCUSTOBRUT, S.QTENTRADA,"
            " S.VRENTRADA, S.VRENTRADABRUT, S.QTSAIDA FROM K CROSS JOIN LATERAL (SELECT * FROM"
            " SALDOESTOQUE S WHERE %2 AND S.DTSALDO >= COALESCE((SELECT MAX(B.DTSALDO) FROM"
            " SALDOESTOQUE B WHERE %3 AND B.DTSALDO < K.f), K.f) AND S.DTSALDO <= K.z OFFSET 0) S"
            " UNION ALL SELECT K.i, 1, (SELECT MIN(A.DTSALDO) FROM SALDOESTOQUE A WHERE %4"
            " AND A.DTSALDO > K.z), NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM K"
            " UNION ALL SELECT K.i, 2, (SELECT MAX(R.DTRECALCULO) FROM SALDOPENDENTE R WHERE %5),"
            " NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM K")
            .arg(jsonRowsSelect(positionRowColumns + QStringList{QStringLiteral("i INTEGER"),
                                                                 QStringLiteral("f DATE"),
                                                                 QStringLiteral("z DATE")}),
                 positionOfRow(QStringLiteral("S"), QStringLiteral("K")),
                 positionOfRow(QStringLiteral("B"), QStringLiteral("K")),
                 positionOfRow(QStringLiteral("A"), QStringLiteral("K")),
                 positionOfRow(QStringLiteral("R"), QStringLiteral("K")));
    return text;
}

// rows per statement: 14 values each; a statement of many more marks takes long to prepare, and
// each server thread prepares its own
constexpr int rowsPerUpsert = 100;

// a balance row's columns, and the upsert's rewrite of a stored row
const QString balanceColumns = QStringLiteral(
    "CDFILIAL, CDPRODESTO, CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE, DTSALDO, QTSALDO,"
    " VRCUSTOMEDIO, VRCUSTOBRUT, QTENTRADA, VRENTRADA, VRENTRADABRUT, QTSAIDA");
// A stored row is overwritten, not added to, so each row must carry the day's full balance and
// movement. One statement must not hold the same position and day twice: PostgreSQL refuses to
// update a row a second time.
const QString balanceConflict = QStringLiteral(
    " ON CONFLICT (CDFILIAL, CDPRODESTO, CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE,"
    " DTSALDO) DO UPDATE SET QTSALDO = excluded.QTSALDO, VRCUSTOMEDIO = excluded.VRCUSTOMEDIO,"
    " VRCUSTOBRUT = excluded.VRCUSTOBRUT, QTENTRADA = excluded.QTENTRADA,"
    " VRENTRADA = excluded.VRENTRADA, VRENTRADABRUT = excluded.VRENTRADABRUT,"
    " QTSAIDA = excluded.QTSAIDA");

// the upsert of so many balance rows, made once per thread
const QString& upsertText(qsizetype rows)
{
    // Full batches share one text; a shorter last batch gets a text of its own, kept under its row
    // count.
    thread_local QHash<qsizetype, QString> texts;
    QString& text = texts[rows];
    if (text.isEmpty()) {
        QStringList values(rows, QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        text = QStringLiteral("INSERT INTO SALDOESTOQUE (%1) VALUES %2%3")
                   .arg(balanceColumns, values.join(QLatin1Char(',')), balanceConflict);
    }
    return text;
}

// on PostgreSQL the same upsert of fixed text, the rows as JSON
void upsertPostgresqlRows(WriteBatch& batch, const QList<BalanceRow>& rows)
{
    // The column letters after the position are matched by place with the cells appended below:
    // day, three balance figures, then four movement figures. Reordering one list means reordering
    // the other, and the select list too.
    static const QString text =
        QStringLiteral(
            "INSERT INTO SALDOESTOQUE (%1) SELECT b, p, w, l, t, s, d, q, c, g, e, v, vb,"
            " x FROM (%2) R%3")
            .arg(balanceColumns,
                 jsonRowsSelect(
                     positionRowColumns +
                     QStringList{
                         QStringLiteral("d DATE"), QStringLiteral("q DOUBLE PRECISION"),
                         QStringLiteral("c DOUBLE PRECISION"), QStringLiteral("g DOUBLE PRECISION"),
                         QStringLiteral("e DOUBLE PRECISION"), QStringLiteral("v DOUBLE PRECISION"),
                         QStringLiteral("vb DOUBLE PRECISION"),
                         QStringLiteral("x DOUBLE PRECISION")}),
                 balanceConflict);
    QJsonArray values;
    for (const BalanceRow& row : rows) {
        QJsonArray value = positionRow(row.position);
        for (const QJsonValue& cell :
             {QJsonValue(row.day.toString(Qt::ISODate)), QJsonValue(row.balance.quantity),
              QJsonValue(row.balance.unitCost), QJsonValue(row.balance.grossUnitCost),
              QJsonValue(row.moved.entryQuantity), QJsonValue(row.moved.entryValue),
              QJsonValue(row.moved.entryGrossValue), QJsonValue(row.moved.exitQuantity)})
            value.append(cell);
        values.append(value);
    }
    // The statement goes into the batch here; the caller must still send the batch.
    batch.add(text, {jsonText(values)}, QStringLiteral("Falha ao gravar o saldo de estoque"));
}

void upsertBatch(QSqlDatabase& db, const QList<BalanceRow>& rows)
{
    // The marks carry no names, so the values must be added in the order of `balanceColumns`, 14
    // for each row.
    SqlStatement query(db, upsertText(rows.size()));
    for (const BalanceRow& row : rows) {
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
    // Compares the codes one after another, so a later code counts only when all earlier ones are
    // equal. Two keys equal in all six share one map entry, which is how lines of the same
    // position add up.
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
    // All four totals must be zero, not just the net: a day with 5 in and 5 out leaves the
    // quantity unchanged but still needs its row.
    return isZero(entryQuantity) && isZero(entryValue) && isZero(entryGrossValue) &&
           isZero(exitQuantity);
}

StockBalance StockLedger::closeDay(const StockBalance& previous, const DayMovement& moved)
{
    // Starting from a copy keeps both average costs on a day with exits only. For example, 10
    // units at 2.00 with an entry of 5 worth 16 become 15 units at (20 + 16) / 15 = 2.40.
    StockBalance next = previous;
    next.quantity = previous.quantity + moved.entryQuantity - moved.exitQuantity;
    // The test also keeps the divisor above zero, since the base is never negative. A day whose
    // entries net to zero or less keeps the previous averages.
    if (moved.entryQuantity > tolerance) {
        // stock below zero carries no value into the average
        const double base = std::max(previous.quantity, 0.0);
        // With -4 units at 3.00 and an entry of 10 worth 50, the base is 0 and the cost becomes
        // 5.00, while the quantity closes at 6.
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
    // Only entries carry value; an exit records its quantity alone, because `closeDay` takes exits
    // out at the current average.
    if (entry) {
        // The total is for the whole line but the gross value is per unit, so only the gross is
        // multiplied: 4 units at 2.50 gross give 10. A line with no gross value uses its total
        // instead; a gross value of zero counts as given.
        const QVariant total = line.value(QStringLiteral("VRTOTLANCTO"));
        const QVariant gross = line.value(QStringLiteral("VRLANCTOBRUT"));
        moved.entryQuantity = sign * quantity;
        moved.entryValue = sign * total.toDouble();
        moved.entryGrossValue =
            sign * (gross.isNull() ? total.toDouble() : gross.toDouble() * quantity);
    } else {
        moved.exitQuantity = sign * quantity;
    }
    // Creates the position and the day on first use. A movement and its reversal on one day cancel
    // out but leave the entry in the map, so the readers of `changes_` skip empty days.
    changes_[keyOfLine(line)][dateOf(line, QStringLiteral("DTLANCMOVI"))] += moved;
}

QDate StockLedger::firstDay() const
{
    QDate first;
    for (const auto& [position, days] : changes_) {
        for (auto it = days.cbegin(); it != days.cend(); ++it) {
            // Days whose movements cancelled out do not count as moved, the same rule as in
            // `plan`.
            if (!it.value().isEmpty() && (first.isNull() || it.key() < first))
                first = it.key();
        }
    }
    return first;
}

void StockLedger::lockPositions(QSqlDatabase& db, const QList<StockKey>& positions)
{
    // An empty list must stop here as well, since the statement below would have nothing to
    // select.
    if (db.driverName() != QLatin1String("QPSQL") || positions.isEmpty())
        return;
    // one order for every transaction, so two never wait for each other
    QList<qint32> locks;
    for (const StockKey& p : positions) {
        // The separator keeps the borders between codes: without it, "A" followed by "BC" would
        // give the same text as "AB" followed by "C".
        const QByteArray text =
            QStringList{p.branch, p.stockProduct, p.warehouse, p.location, p.lot, p.subLot}
                .join(QLatin1Char('\x1f'))
                .toUtf8();
        // Every server process must derive the same number for a position, which rules out Qt's
        // `qHash` with its seed per process. Two positions that share the first four bytes share a
        // lock, which costs only an unneeded wait.
        const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha1);
        locks << qFromBigEndian<qint32>(digest.constData());
    }
    std::sort(locks.begin(), locks.end());
    // Repeated numbers are neighbours after the sort, as `unique` requires.
    locks.erase(std::unique(locks.begin(), locks.end()), locks.end());
    // the target list runs left to right: the locks are taken in the order written; advisory
    // locks are the database's, so each key is made the schema's own, and the positions of
    // another schema's data never hold this one's
    QStringList calls(locks.size(),
                      QStringLiteral("pg_advisory_xact_lock(5959002, CAST(? AS INTEGER)"
                                     " # hashtext(current_schema()))"));
    // These locks last until the transaction ends, so the caller must hold one open from here
    // until the new balances are written.
    SqlStatement query(db, QStringLiteral("SELECT ") + calls.join(QStringLiteral(", ")));
    for (const qint32 lock : std::as_const(locks))
        query.add(lock);
    query.exec(QStringLiteral("Falha ao reservar as posições de estoque"));
}

void StockLedger::storeRows(QSqlDatabase& db, const QList<BalanceRow>& rows)
{
    // A batch of its own, sent before returning, so on both databases the rows have been sent when
    // this call ends.
    WriteBatch batch(db);
    storeRows(batch, rows);
    batch.send();
}

void StockLedger::storeRows(WriteBatch& batch, const QList<BalanceRow>& rows)
{
    if (rows.isEmpty())
        return;
    // PostgreSQL rows wait in the batch until it is sent, whereas on SQLite the loop below runs
    // its statements at once.
    if (isPostgresql(batch.db())) {
        upsertPostgresqlRows(batch, rows);
        return;
    }
    // 250 rows become statements of 100, 100 and 50 rows, as `mid` stops at the end of the list.
    for (qsizetype start = 0; start < rows.size(); start += rowsPerUpsert)
        upsertBatch(batch.db(), rows.mid(start, rowsPerUpsert));
}

QList<StockKey> StockLedger::plan(QSqlDatabase& db)
{
    // The results of an earlier call are dropped but `changes_` is kept, so planning again starts
    // from all movements added so far.
    upserts_.clear();
    removals_.clear();
    indexes_.clear();
    pending_.clear();
    QList<Moving> positions;
    QList<StockKey> keys;
    for (const auto& [position, days] : changes_) {
        Moving moving{position, {}, {}, {}, {}, false, {}};
        for (auto it = days.cbegin(); it != days.cend(); ++it) {
            // Only days that really move are kept, and a position without one is left out. The
            // steps below rely on this when they take the first and last key of `days`.
            if (!it.value().isEmpty())
                moving.days.insert(it.key(), it.value());
        }
        if (!moving.days.isEmpty()) {
            keys.append(position);
            positions.append(std::move(moving));
        }
    }
    // The locks must come before the reads. Otherwise another transaction could change a balance
    // between reading and writing, and its change would be overwritten.
    lockPositions(db, keys);
    // Built in the order of `positions`, so that `indexes_[i]` below belongs to `positions[i]`.
    QList<StockIndex::Wanted> wanted;
    for (const Moving& moving : std::as_const(positions))
        wanted.append({moving.position, moving.days.keys()});
    if (isPostgresql(db)) {
        indexes_ = readBalancesAndIndexes(db, positions, wanted);
    } else {
        readBalances(db, positions);
        indexes_ = StockIndex::load(db, wanted);
    }
    QList<StockKey> negative;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const Moving& moving = positions[i];
        bool turnsNegative = false;
        // Changes the index in place and queues rows in the members; `write` later stores both.
        planPosition(moving, indexes_[i], &turnsNegative);
        if (turnsNegative)
            negative.append(moving.position);
    }
    return negative;
}

SqlStatement StockLedger::balancesRead(QSqlDatabase& db, const QList<Moving>& positions)
{
    SqlStatement query(db, balancesText(positions.size()));
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const int mark = firstBalanceMark(i);
        bindNumberedPosition(query, mark, positions[i].position);
        // The seventh and eighth marks of a position bound its range of days, so `days` must not
        // be empty.
        query.bindNumbered(mark + 6, positions[i].days.firstKey());
        query.bindNumbered(mark + 7, positions[i].days.lastKey());
    }
    return query;
}

void StockLedger::readBalances(QSqlDatabase& db, QList<Moving>& positions)
{
    for (qsizetype start = 0; start < positions.size(); start += positionsPerRead) {
        const qsizetype count = std::min(positionsPerRead, positions.size() - start);
        SqlStatement query = balancesRead(db, positions.mid(start, count));
        query.exec(QStringLiteral("Falha ao ler o saldo de estoque"));
        // The statement numbers its positions from 0 in each batch: row number 3 in the batch
        // starting at 64 belongs to position 67.
        while (query.next())
            takeBalanceRow(positions[start + query.value(0).toInt()], query);
    }
    sortStored(positions);
}

QList<StockIndex> StockLedger::readBalancesAndIndexes(QSqlDatabase& db, QList<Moving>& positions,
                                                      const QList<StockIndex::Wanted>& wanted)
{
    // the index's rows (kind 3) take the balance columns from the day on
    static const QString text =
        postgresqlBalancesText() +
        QStringLiteral(" UNION ALL SELECT L.i, 3, L.d, L.v, L.n, L.m, L.q, NULL, NULL, NULL"
                       " FROM (%1) L")
            .arg(StockIndex::postgresqlLoadText());
    // All three row lists are bound in the order their parameters stand in the text: the balance
    // ranges first, then the two lists of the index.
    SqlStatement query(db, text);
    QJsonArray balanceRanges;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        // The cells after the position fill the columns i, f and z of K. The number i comes back
        // with every row and leads to the right entry of `positions`.
        QJsonArray range = positionRow(positions[i].position);
        range.append(int(i));
        range.append(positions[i].days.firstKey().toString(Qt::ISODate));
        range.append(positions[i].days.lastKey().toString(Qt::ISODate));
        balanceRanges.append(range);
    }
    QJsonArray dayRanges, nodeRanges;
    QList<StockIndex> indexes = StockIndex::postgresqlLoadStart(wanted, dayRanges, nodeRanges);
    query.addRows(balanceRanges);
    query.addRows(dayRanges);
    query.addRows(nodeRanges);
    query.exec(QStringLiteral("Falha ao ler o saldo de estoque"));
    while (query.next()) {
        if (query.value(1).toInt() == 3)
            StockIndex::takePostgresqlRow(indexes, query, 2);
        else
            takeBalanceRow(positions[query.value(0).toInt()], query);
    }
    sortStored(positions);
    return indexes;
}

void StockLedger::takeBalanceRow(Moving& moving, const SqlStatement& query)
{
    const int kind = query.value(1).toInt();
    const QDate day = databaseDate(query.value(2));
    // This row comes even when no later balance exists, so its day, not its presence, decides.
    if (kind == 1) {
        moving.laterRows = day.isValid();
        return;
    }
    if (kind == 2) {
        moving.pending = day;
        return;
    }
    const StoredDay row{
        day,
        {query.value(3).toDouble(), query.value(4).toDouble(), query.value(5).toDouble()},
        {query.value(6).toDouble(), query.value(7).toDouble(), query.value(8).toDouble(),
         query.value(9).toDouble()}};
    // The read returns at most one row before the first day moved. It becomes the opening balance
    // and stays out of `stored`, so it is never rewritten.
    if (row.day < moving.days.firstKey()) {
        moving.previousDay = row.day;
        moving.previous = row.balance;
    } else {
        moving.stored.append(row);
    }
}

void StockLedger::sortStored(QList<Moving>& positions)
{
    // in date order here: a sort in the statement would cost SQLite a temporary tree
    for (Moving& moving : positions) {
        // `planPosition` merges these rows with the days moved and carries the balance forward, so
        // a row out of order would give wrong closings.
        std::sort(moving.stored.begin(), moving.stored.end(),
                  [](const StoredDay& a, const StoredDay& b) { return a.day < b.day; });
    }
}

// Recalculates one position from its first to its last day moved, carrying each closing balance
// into the next day. It then uses the updated index to look for negative quantities, also on days
// after that range, and finally settles the pending day.
void StockLedger::planPosition(const Moving& moving, StockIndex& index, bool* turnsNegative)
{
    const StockKey& position = moving.position;
    // the stored balance before the first day moved holds unless the position is pending
    // from that row's day or earlier
    const bool previousExact = moving.pending.isNull() || moving.previousDay.isNull() ||
                               moving.previousDay < moving.pending;
    // Zero quantity and costs when no row precedes the first day moved.
    StockBalance state = moving.previous;

    // walks the stored days and the days moved together, in date order
    auto change = moving.days.cbegin();
    auto row = moving.stored.cbegin();
    // With stored days 5 and 7 and movements on 5, 6 and 8, day 5 is merged, 6 is inserted, 7 is
    // only recalculated and 8 is inserted.
    while (row != moving.stored.cend() || change != moving.days.cend()) {
        // On equal days the stored row is taken first, and the change is then added to it in the
        // same pass.
        const bool takeRow = row != moving.stored.cend() &&
                             (change == moving.days.cend() || row->day <= change.key());
        const QDate day = takeRow ? row->day : change.key();
        DayMovement moved;
        StockBalance stored;
        if (takeRow) {
            stored = row->balance;
            moved = row->moved;
            ++row;
        }
        // Kept from before the change is added, to tell later whether the row's movement differs
        // from the stored one.
        const DayMovement storedMoved = moved;
        const bool changed = change != moving.days.cend() && change.key() == day;
        if (changed) {
            moved += change.value();
            ++change;
            // Gives the index the day's new net quantity, not the difference. Stored days without
            // a change keep their entry, since a new opening balance does not alter what moved on
            // them.
            index.setDay(day, !moved.isEmpty(), moved.entryQuantity - moved.exitQuantity);
        }
        if (moved.isEmpty()) {
            // nothing left on that day: the day has no balance row of its own any more
            if (takeRow)
                removals_.append({position, day});
            // `state` stays at the previous closing, so the next day follows on as if this one had
            // never had a row.
            continue;
        }
        const StockBalance next = closeDay(state, moved);
        // Days without a change of their own are queued too when the carried balance altered their
        // closing.
        if (!takeRow || !sameBalance(next, stored) || !sameMovement(moved, storedMoved))
            upserts_.append({position, day, next, moved});
        state = next;
    }

    // from each day moved to the next, the balances move by what has moved so far: where that
    // lowers them, the lowest of them tells whether one falls below zero
    double shift = 0;
    // An exit of 5 on day 10 and an entry of 5 on day 12 give a shift of -5 from day 10 and 0 from
    // day 12, so only the stretch between them is checked. This must run after the walk above,
    // which puts the new movements into the index.
    for (auto it = moving.days.cbegin(); it != moving.days.cend(); ++it) {
        shift += it.value().entryQuantity - it.value().exitQuantity;
        // A stretch that is not lowered is skipped even if it is already below zero, so an entry
        // that merely reduces a shortage is not reported.
        if (shift >= -tolerance)
            continue;
        const auto next = std::next(it);
        // The lowest point counts from the start of the stretch, so the quantity before it is
        // added: 8 before and a lowest of -10 give -2, and the position is reported.
        const double before = index.range({}, it.key()).movement;
        const double lowest =
            index.range(it.key(), next == moving.days.cend() ? QDate() : next.key()).lowest;
        if (before + lowest < -tolerance)
            *turnsNegative = true;
    }

    const QDate lastMoved = moving.days.lastKey();
    // The rows just calculated rest on an opening balance that is itself stale, so the earlier
    // pending day has to stand.
    if (!previousExact)
        return; // still pending from before the days moved
    // Rows up to the last day moved are now exact and those after it are not. With a last move on
    // day 15 and later rows, an old pending day of 12 or of 20 becomes 16; without later rows
    // nothing stays pending.
    const QDate pending = moving.laterRows ? lastMoved.addDays(1) : QDate();
    if (pending != moving.pending)
        pending_.append({position, pending});
}

void StockLedger::write(QSqlDatabase& db) const
{
    WriteBatch batch(db);
    write(batch);
    batch.send();
}

void StockLedger::write(WriteBatch& batch) const
{
    QSqlDatabase& db = batch.db();
    // Removals run at once, even while the upserts wait in the batch. The order between them does
    // not matter, because `planPosition` puts a day in one list or the other, never in both.
    for (const auto& [position, day] : removals_) {
        runQuery(db,
                 QStringLiteral("DELETE FROM SALDOESTOQUE WHERE %1 AND DTSALDO = :day")
                     .arg(positionCondition),
                 positionParameters(position, day));
    }
    storeRows(batch, upserts_);
    StockIndex::write(batch, indexes_);
    for (const Pending& pending : pending_) {
        // A null day means the position's rows are exact again, so its pending row is deleted
        // rather than stored without a date.
        if (pending.day.isNull()) {
            SqlStatement removal(
                db, QStringLiteral("DELETE FROM SALDOPENDENTE WHERE %1").arg(positionMarks));
            bindPosition(removal, pending.position);
            removal.exec(QStringLiteral("Falha ao gravar o saldo de estoque"));
            continue;
        }
        // A position has one pending row at most; the conflict clause replaces its day, whether
        // the new one is earlier or later.
        SqlStatement mark(
            db, QStringLiteral("INSERT INTO SALDOPENDENTE (CDFILIAL, CDPRODESTO, CDALMOXARIFE,"
                               " CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE, DTRECALCULO)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (CDFILIAL, CDPRODESTO,"
                               " CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE)"
                               " DO UPDATE SET DTRECALCULO = excluded.DTRECALCULO"));
        bindPosition(mark, pending.position);
        // The day is the seventh mark, so it must be added after the six codes.
        mark.add(pending.day);
        mark.exec(QStringLiteral("Falha ao gravar o saldo de estoque"));
    }
}

bool StockLedger::leavesPending() const
{
    // `pending_` also lists positions whose pending day is being cleared, so a list with entries
    // is not enough. The answer is meaningful only after `plan`.
    return std::any_of(pending_.cbegin(), pending_.cend(),
                       [](const Pending& pending) { return !pending.day.isNull(); });
}

} // namespace appserver
