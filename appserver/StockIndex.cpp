#include "StockIndex.h"

#include "PostingRecord.h"
#include "SqlStatement.h"

#include <QSqlDatabase>
#include <algorithm>
#include <platform/data/Abort.h>
#include <tuple>

namespace appserver {
namespace {

// leaves are level 0; levels 1 to 5 are stored; the root, level 6, covers every day held
constexpr int fanOutBits = 4;
constexpr int fanOut = 1 << fanOutBits;
constexpr int storedLevels = 5;
constexpr int rootLevel = storedLevels + 1;
constexpr qint64 daysHeld = qint64(1) << (fanOutBits * rootLevel);

const qint64 firstJulianDay = QDate(1, 1, 1).toJulianDay();

qint64 firstDayOf(int level, qint64 index)
{
    return index << (fanOutBits * level);
}

QDate dateOfNumber(qint64 number)
{
    return QDate::fromJulianDay(firstJulianDay + number);
}

StockIndex::Node joined(const StockIndex::Node& earlier, const StockIndex::Node& later)
{
    return {earlier.movement + later.movement,
            std::min(earlier.lowest, earlier.movement + later.lowest)};
}

const QString keyColumns =
    QStringLiteral("CDFILIAL, CDPRODESTO, CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE");

} // namespace

qint64 StockIndex::dayNumber(const QDate& day)
{
    const qint64 number = day.toJulianDay() - firstJulianDay;
    if (!day.isValid() || number < 0 || number >= daysHeld)
        throw platform::Error(
            QStringLiteral("Data %1 fora do período aceito pelo estoque.").arg(day.toString()));
    return number;
}

QStringList StockIndex::rebuildStatements(const QSqlDatabase& db)
{
    const QString day = db.driverName() == QLatin1String("QPSQL")
                            ? QStringLiteral("(DTSALDO - DATE '0001-01-01')")
                            : QStringLiteral("CAST(julianday(DTSALDO) - julianday('0001-01-01')"
                                             " AS INTEGER)");
    const QString insert =
        QStringLiteral("INSERT INTO SALDOFAIXA (%1, NRNIVEL, NRFAIXA, QTMOVIMENTO, QTMINIMA)")
            .arg(keyColumns);
    QStringList statements{QStringLiteral("DELETE FROM SALDOFAIXA")};
    // each row of a level is its children's sum; its lowest, the lowest of the running sum of
    // the children before one plus that child's lowest
    statements << insert + QStringLiteral(
                               " SELECT %1, 1, D / 16, SUM(M), MIN(R) FROM (SELECT %1, D, M,"
                               " SUM(M) OVER (PARTITION BY %1, D / 16 ORDER BY D) AS R FROM"
                               " (SELECT %1, %2 AS D, QTENTRADA - QTSAIDA AS M FROM SALDOESTOQUE)"
                               " T) U GROUP BY %1, D / 16")
                               .arg(keyColumns, day);
    for (int level = 2; level <= storedLevels; ++level)
        statements << insert + QStringLiteral(
                                   " SELECT %1, %2, NRFAIXA / 16, SUM(QTMOVIMENTO),"
                                   " MIN(R - QTMOVIMENTO + QTMINIMA) FROM (SELECT %1, NRFAIXA,"
                                   " QTMOVIMENTO, QTMINIMA, SUM(QTMOVIMENTO) OVER (PARTITION BY"
                                   " %1, NRFAIXA / 16 ORDER BY NRFAIXA) AS R FROM SALDOFAIXA"
                                   " WHERE NRNIVEL = %3) U GROUP BY %1, NRFAIXA / 16")
                                   .arg(keyColumns)
                                   .arg(level)
                                   .arg(level - 1);
    return statements;
}

// the children of every node above each day and the day before it
void StockIndex::load(QSqlDatabase& db, const StockKey& position, const QList<QDate>& days)
{
    position_ = position;
    std::set<Address> parents; // of the children to read
    for (const QDate& day : days) {
        const qint64 number = dayNumber(day);
        for (const qint64 path : {number, number - 1}) {
            if (path < 0)
                continue;
            for (int level = 1; level < rootLevel; ++level)
                parents.insert({level, path >> (fanOutBits * level)});
        }
    }
    // one indexed range per part: SQLite reads a disjunction of ranges by scanning them all
    QStringList dayRanges,
        nodeRanges{QStringLiteral("SELECT NRNIVEL, NRFAIXA, QTMOVIMENTO, QTMINIMA FROM SALDOFAIXA"
                                  " WHERE %1 AND NRNIVEL = %2")
                       .arg(positionMarks)
                       .arg(storedLevels)};
    QList<std::pair<QVariant, QVariant>> dayBounds;
    QList<std::tuple<int, qint64, qint64>> nodeBounds;
    for (const auto& [level, index] : parents) {
        if (level == 1) {
            dayRanges << QStringLiteral("SELECT DTSALDO, QTENTRADA - QTSAIDA FROM SALDOESTOQUE"
                                        " WHERE %1 AND DTSALDO BETWEEN ? AND ?")
                             .arg(positionMarks);
            dayBounds.append(
                {dateOfNumber(firstDayOf(1, index)), dateOfNumber(firstDayOf(1, index + 1) - 1)});
        } else {
            nodeRanges << QStringLiteral("SELECT NRNIVEL, NRFAIXA, QTMOVIMENTO, QTMINIMA FROM"
                                         " SALDOFAIXA WHERE %1 AND NRNIVEL = ? AND NRFAIXA"
                                         " BETWEEN ? AND ?")
                              .arg(positionMarks);
            nodeBounds.append({level - 1, index * fanOut, index * fanOut + fanOut - 1});
        }
    }
    SqlStatement leaves(db, dayRanges.join(QStringLiteral(" UNION ALL ")));
    for (const auto& [first, last] : std::as_const(dayBounds)) {
        bindPosition(leaves, position);
        leaves.add(first);
        leaves.add(last);
    }
    leaves.exec(QStringLiteral("Falha ao ler o índice do estoque"));
    while (leaves.next()) {
        const double movement = leaves.value(1).toDouble();
        nodes_[{0, dayNumber(databaseDate(leaves.value(0)))}] = {movement, movement};
    }
    SqlStatement stored(db, nodeRanges.join(QStringLiteral(" UNION ALL ")));
    bindPosition(stored, position);
    for (const auto& [level, first, last] : std::as_const(nodeBounds)) {
        bindPosition(stored, position);
        stored.add(level);
        stored.add(first);
        stored.add(last);
    }
    stored.exec(QStringLiteral("Falha ao ler o índice do estoque"));
    while (stored.next())
        nodes_[{stored.value(0).toInt(), stored.value(1).toLongLong()}] = {
            stored.value(2).toDouble(), stored.value(3).toDouble()};
}

void StockIndex::setDay(const QDate& day, bool hasRow, double netQuantity)
{
    const qint64 number = dayNumber(day);
    if (hasRow)
        nodes_[{0, number}] = {netQuantity, netQuantity};
    else
        nodes_.erase({0, number});
    for (int level = 1; level < rootLevel; ++level)
        recompute({level, number >> (fanOutBits * level)});
}

StockIndex::Node StockIndex::range(const QDate& from, const QDate& to) const
{
    return range({rootLevel, 0}, from.isNull() ? 0 : dayNumber(from),
                 to.isNull() ? daysHeld : dayNumber(to));
}

StockIndex::Node StockIndex::node(const Address& address) const
{
    const auto it = nodes_.find(address);
    return it == nodes_.end() ? Node{} : it->second;
}

StockIndex::Node StockIndex::range(const Address& address, qint64 from, qint64 to) const
{
    const auto& [level, index] = address;
    const qint64 first = firstDayOf(level, index);
    const qint64 end = firstDayOf(level, index + 1);
    if (end <= from || first >= to)
        return {};
    if (from <= first && end <= to && level < rootLevel)
        return node(address);
    Node result;
    for (int child = 0; child < fanOut; ++child)
        result = joined(result, range({level - 1, index * fanOut + child}, from, to));
    return result;
}

void StockIndex::recompute(const Address& address)
{
    const auto& [level, index] = address;
    Node result;
    for (int child = 0; child < fanOut; ++child)
        result = joined(result, node({level - 1, index * fanOut + child}));
    if (std::isinf(result.lowest))
        nodes_.erase(address);
    else
        nodes_[address] = result;
    changed_.insert(address);
}

void StockIndex::write(QSqlDatabase& db) const
{
    QList<Address> kept;
    for (const Address& address : changed_) {
        if (nodes_.count(address)) {
            kept << address;
            continue;
        }
        SqlStatement removal(
            db, QStringLiteral("DELETE FROM SALDOFAIXA WHERE %1 AND NRNIVEL = ? AND NRFAIXA = ?")
                    .arg(positionMarks));
        bindPosition(removal, position_);
        removal.add(address.first);
        removal.add(address.second);
        removal.exec(QStringLiteral("Falha ao gravar o índice do estoque"));
    }
    if (kept.isEmpty())
        return;
    const QStringList rows(kept.size(), QStringLiteral("(?,?,?,?,?,?,?,?,?,?)"));
    SqlStatement upsert(
        db, QStringLiteral("INSERT INTO SALDOFAIXA (%1, NRNIVEL, NRFAIXA, QTMOVIMENTO, QTMINIMA)"
                           " VALUES %2 ON CONFLICT (%1, NRNIVEL, NRFAIXA) DO UPDATE SET"
                           " QTMOVIMENTO = excluded.QTMOVIMENTO, QTMINIMA = excluded.QTMINIMA")
                .arg(keyColumns, rows.join(QLatin1Char(','))));
    for (const Address& address : kept) {
        const Node& stored = nodes_.at(address);
        bindPosition(upsert, position_);
        upsert.add(address.first);
        upsert.add(address.second);
        upsert.add(stored.movement);
        upsert.add(stored.lowest);
    }
    upsert.exec(QStringLiteral("Falha ao gravar o índice do estoque"));
}

} // namespace appserver
