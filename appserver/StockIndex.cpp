/*
 * Loads the parts of each position's day tree that a set of days touches, changes and queries them
 * in memory, and writes back the nodes that changed. Loading turns days into tree addresses, reads
 * the leaves from the balance rows and the higher nodes from SALDOFAIXA, and puts both in one map.
 * `setDay` replaces a leaf and recomputes its ancestors from the bottom up; `range` walks down
 * from a root that is never stored. Both treat an address missing from the map as empty, so the
 * days must be loaded before either is used. `write` comes last and sends the changed addresses as
 * deletes or upserts.
 */
#include "StockIndex.h"

#include "PostingRecord.h"
#include "SqlStatement.h"
#include "WriteBatch.h"

#include <QJsonArray>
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
// The root has no row of its own: its sixteen children, at level 5, are read for every position
// instead.
constexpr int rootLevel = storedLevels + 1;
// 16 to the 6th power, 16,777,216 days. Valid day numbers run from 0 to one less, so this value
// serves as the exclusive end of all time.
constexpr qint64 daysHeld = qint64(1) << (fanOutBits * rootLevel);

const qint64 firstJulianDay = QDate(1, 1, 1).toJulianDay();

// Each level multiplies the width by 16: index 3 at level 2 starts at day 3 * 256 = 768. Called
// with `index + 1` it gives the exclusive end of the node.
qint64 firstDayOf(int level, qint64 index)
{
    return index << (fanOutBits * level);
}

QDate dateOfNumber(qint64 number)
{
    return QDate::fromJulianDay(firstJulianDay + number);
}

// The order of the arguments matters, since the later range's running sum starts from the earlier
// one's movement. {5, -2} followed by {-4, -6} gives movement 1 and lowest min(-2, 5 - 6) = -2. A
// default Node changes nothing on either side: it adds 0, and its infinite lowest never wins.
StockIndex::Node joined(const StockIndex::Node& earlier, const StockIndex::Node& later)
{
    return {earlier.movement + later.movement,
            std::min(earlier.lowest, earlier.movement + later.lowest)};
}

// statements bounded well below SQLite's limit of marks (32,766)
constexpr qsizetype positionsPerLoad = 64;
// Ten marks a row, so a full upsert binds 2,560.
constexpr qsizetype nodesPerUpsert = 256;

// The order must stay that of the values bound by `bindPosition` and of the columns b, p, w, l, t,
// s in the PostgreSQL upsert; they are matched by place alone.
const QString keyColumns =
    QStringLiteral("CDFILIAL, CDPRODESTO, CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE");

} // namespace

qint64 StockIndex::dayNumber(const QDate& day)
{
    // Numbers start at 0 for 1 January of year 1. They must never be negative, because the shifts
    // that find a day's ancestors count from 0.
    const qint64 number = day.toJulianDay() - firstJulianDay;
    if (!day.isValid() || number < 0 || number >= daysHeld)
        throw platform::Error(
            QStringLiteral("Data %1 fora do período aceito pelo estoque.").arg(day.toString()));
    return number;
}

QStringList StockIndex::rebuildStatements(const QSqlDatabase& db)
{
    // Both forms must give the same whole number as `dayNumber`, or rebuilt nodes would land at
    // other addresses than those updated later. The value must also be an integer for D / 16 to
    // drop the remainder.
    const QString day = db.driverName() == QLatin1String("QPSQL")
                            ? QStringLiteral("(DTSALDO - DATE '0001-01-01')")
                            : QStringLiteral("CAST(julianday(DTSALDO) - julianday('0001-01-01')"
                                             " AS INTEGER)");
    const QString insert =
        QStringLiteral("INSERT INTO SALDOFAIXA (%1, NRNIVEL, NRFAIXA, QTMOVIMENTO, QTMINIMA)")
            .arg(keyColumns);
    // The statements must run in this order: the old rows go first, then each level is summed from
    // the one stored just before it.
    QStringList statements{QStringLiteral("DELETE FROM SALDOFAIXA")};
    // each row of a level is its children's sum; its lowest, the lowest of the running sum of
    // the children before one plus that child's lowest
    statements << insert + QStringLiteral(
                               " SELECT %1, 1, D / 16, SUM(M), MIN(R) FROM (SELECT %1, D, M,"
                               " SUM(M) OVER (PARTITION BY %1, D / 16 ORDER BY D) AS R FROM"
                               " (SELECT %1, %2 AS D, QTENTRADA - QTSAIDA AS M FROM SALDOESTOQUE)"
                               " T) U GROUP BY %1, D / 16")
                               .arg(keyColumns, day);
    // R already includes the child's own movement, so R - QTMOVIMENTO is the sum before that
    // child. With children {5, -2} and {-4, -6}, the second has R = 1 and yields 1 + 4 - 6 = -1,
    // so the node's lowest is -2, as `joined` would find.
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
std::set<StockIndex::Address> StockIndex::parentsOf(const QList<QDate>& days)
{
    // A set, so ancestors shared by several days are read once. Its order, by level and then
    // index, also fixes the order of the marks in the SQLite statements.
    std::set<Address> parents;
    for (const QDate& day : days) {
        const qint64 number = dayNumber(day);
        // Day 16 and day 15 lie under different level 1 nodes, 1 and 0, but share index 0 from
        // level 2 up, which makes six addresses in all.
        for (const qint64 path : {number, number - 1}) {
            // Day 0 has no day before it.
            if (path < 0)
                continue;
            for (int level = 1; level < rootLevel; ++level)
                parents.insert({level, path >> (fanOutBits * level)});
        }
    }
    return parents;
}

QList<StockIndex> StockIndex::load(QSqlDatabase& db, const QList<Wanted>& positions)
{
    QList<StockIndex> indexes;
    // 130 positions are read as 64, 64 and 2. The results keep the order of `positions`, and an
    // empty list runs no statement.
    for (qsizetype start = 0; start < positions.size(); start += positionsPerLoad)
        indexes += loadSqlite(db, positions.mid(start, positionsPerLoad));
    return indexes;
}

// On PostgreSQL one statement of fixed text reads the leaves and the nodes, the ranges given as
// JSON rows, each range by its own index seek (the OFFSET keeps the planner from joining the
// tables whole)
const QString& StockIndex::postgresqlLoadText()
{
    // Built on first use and shared afterwards. Leaf rows carry NULL in v, which is how
    // `takePostgresqlRow` tells them from stored nodes.
    static const QString text =
        QStringLiteral(
            "SELECT D.i AS i, A.DTSALDO AS d, NULL AS v, NULL AS n, A.QTENTRADA - A.QTSAIDA AS m,"
            " NULL AS q FROM (%1) D"
            " CROSS JOIN LATERAL (SELECT * FROM SALDOESTOQUE A WHERE %3 AND A.DTSALDO BETWEEN"
            " D.f AND D.z OFFSET 0) A"
            " UNION ALL SELECT N.i, NULL, A.NRNIVEL, A.NRFAIXA, A.QTMOVIMENTO, A.QTMINIMA FROM"
            " (%2) N CROSS JOIN LATERAL (SELECT * FROM SALDOFAIXA A WHERE %4 AND A.NRNIVEL = N.v"
            " AND A.NRFAIXA BETWEEN N.f AND N.z OFFSET 0) A")
            .arg(jsonRowsSelect(positionRowColumns + QStringList{QStringLiteral("i INTEGER"),
                                                                 QStringLiteral("f DATE"),
                                                                 QStringLiteral("z DATE")}),
                 jsonRowsSelect(positionRowColumns + QStringList{QStringLiteral("i INTEGER"),
                                                                 QStringLiteral("v INTEGER"),
                                                                 QStringLiteral("f BIGINT"),
                                                                 QStringLiteral("z BIGINT")}),
                 positionOfRow(QStringLiteral("A"), QStringLiteral("D")),
                 positionOfRow(QStringLiteral("A"), QStringLiteral("N")));
    return text;
}

QList<StockIndex> StockIndex::postgresqlLoadStart(const QList<Wanted>& positions,
                                                  QJsonArray& dayRanges, QJsonArray& nodeRanges)
{
    QList<StockIndex> indexes(positions.size());
    for (qsizetype i = 0; i < positions.size(); ++i) {
        indexes[i].position_ = positions[i].first;
        const QJsonArray position = positionRow(positions[i].first);
        // Builds one JSON row: the position's values, its place i in the batch, then the range.
        // The order must match the column lists in `postgresqlLoadText`.
        const auto range = [&](std::initializer_list<QJsonValue> values) {
            QJsonArray row = position;
            row.append(int(i));
            for (const QJsonValue& value : values)
                row.append(value);
            return row;
        };
        // The root's children, all sixteen at level 5, are wanted whatever the days are;
        // `parentsOf` stops below the root and does not name them.
        nodeRanges.append(range({storedLevels, 0, fanOut - 1}));
        // Each parent asks for its sixteen children, one level down, with both bounds inclusive.
        // Parent {1, 2} reads the days numbered 32 to 47 from the balance rows; parent {2, 3}
        // reads level 1 nodes 48 to 63.
        for (const auto& [level, index] : parentsOf(positions[i].second)) {
            if (level == 1)
                dayRanges.append(
                    range({dateOfNumber(firstDayOf(1, index)).toString(Qt::ISODate),
                           dateOfNumber(firstDayOf(1, index + 1) - 1).toString(Qt::ISODate)}));
            else
                nodeRanges.append(range({level - 1, index * fanOut, index * fanOut + fanOut - 1}));
        }
    }
    return indexes;
}

void StockIndex::takePostgresqlRow(QList<StockIndex>& indexes, const SqlStatement& read,
                                   int dayColumn)
{
    // Column 0 places the row, so rows of different positions may arrive in any order.
    StockIndex& index = indexes[read.value(0).toInt()];
    const double movement = read.value(dayColumn + 3).toDouble();
    if (read.value(dayColumn + 1).isNull())
        index.takeLeaf(read.value(dayColumn), movement);
    else
        index.takeNode(read.value(dayColumn + 1).toInt(), read.value(dayColumn + 2).toLongLong(),
                       movement, read.value(dayColumn + 4).toDouble());
}

void StockIndex::takeLeaf(const QVariant& day, double movement)
{
    // A leaf spans one day, so its only running sum is its own movement, and that is its lowest
    // too.
    nodes_[{0, dayNumber(databaseDate(day))}] = {movement, movement};
}

void StockIndex::takeNode(int level, qint64 index, double movement, double lowest)
{
    // `changed_` is left alone: a node that was only read is not written back.
    nodes_[{level, index}] = {movement, lowest};
}

namespace {

// the texts of SQLite's two reads for one shape of batch
struct SqliteLoadTexts {
    QString leaves;
    QString nodes;
};

// position i's six values are marks 6i+1 to 6i+6, shared by its parts
int firstMarkOf(qsizetype position)
{
    // Position 0 starts at mark 1, position 2 at mark 13. Given the number of positions, the
    // result is the first mark free for range bounds.
    return int(6 * position) + 1;
}

// One part per range: SQLite reads a disjunction of ranges by scanning them all. In each
// statement the ranges' bounds are numbered after the positions, in the order of the levels.
SqliteLoadTexts sqliteLoadTexts(const QList<QList<int>>& levels)
{
    QStringList dayRanges, nodeRanges;
    // The two statements are bound separately, so both counts start at the same number: 13 for a
    // batch of two positions.
    int dayMark = firstMarkOf(levels.size());
    int nodeMark = dayMark;
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const QString position = numberedPositionMarks(firstMarkOf(i));
        // This part takes no marks of its own beyond the position's, as the level is written into
        // the text. The binding loop in `loadSqlite` therefore has nothing to match it.
        nodeRanges << QStringLiteral("SELECT %1, NRNIVEL, NRFAIXA, QTMOVIMENTO, QTMINIMA FROM"
                                     " SALDOFAIXA WHERE %2 AND NRNIVEL = %3")
                          .arg(i)
                          .arg(position)
                          .arg(storedLevels);
        // A level 1 parent uses two marks in the leaves statement, any other three in the nodes
        // statement. `loadSqlite` must advance its counters in the same way, or bounds would reach
        // the wrong ranges.
        for (const int level : levels[i]) {
            if (level == 1) {
                dayRanges << QStringLiteral(
                                 "SELECT %1, DTSALDO, QTENTRADA - QTSAIDA FROM SALDOESTOQUE"
                                 " WHERE %2 AND DTSALDO BETWEEN ?%3 AND ?%4")
                                 .arg(i)
                                 .arg(position)
                                 .arg(dayMark)
                                 .arg(dayMark + 1);
                dayMark += 2;
            } else {
                nodeRanges << QStringLiteral("SELECT %1, NRNIVEL, NRFAIXA, QTMOVIMENTO, QTMINIMA"
                                             " FROM SALDOFAIXA WHERE %2 AND NRNIVEL = ?%3 AND"
                                             " NRFAIXA BETWEEN ?%4 AND ?%5")
                                  .arg(i)
                                  .arg(position)
                                  .arg(nodeMark)
                                  .arg(nodeMark + 1)
                                  .arg(nodeMark + 2);
                nodeMark += 3;
            }
        }
    }
    return {dayRanges.join(QStringLiteral(" UNION ALL ")),
            nodeRanges.join(QStringLiteral(" UNION ALL "))};
}

// the texts for a shape, made once per thread: postings of a day share a few shapes
const SqliteLoadTexts& sqliteLoadTextsFor(const QList<QList<int>>& levels)
{
    // The key holds levels alone, as the days themselves are bound later. Day 20 gives the shape
    // 1, 2, 3, 4, 5 and so does day 25, so they share texts; day 16 gives 1, 1, 2, 3, 4, 5 and
    // needs its own.
    thread_local QHash<QList<QList<int>>, SqliteLoadTexts> texts;
    auto known = texts.constFind(levels);
    if (known == texts.cend()) {
        // Bounds the memory each thread keeps. Clearing or inserting can invalidate references
        // returned earlier, so a result should be used before the next call on the same thread.
        if (texts.size() >= 256)
            texts.clear();
        known = texts.insert(levels, sqliteLoadTexts(levels));
    }
    return known.value();
}

} // namespace

// two statements for the batch, each part naming its position by its place in the batch
QList<StockIndex> StockIndex::loadSqlite(QSqlDatabase& db, const QList<Wanted>& positions)
{
    QList<StockIndex> indexes(positions.size());
    QList<std::set<Address>> parents;
    QList<QList<int>> levels;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        indexes[i].position_ = positions[i].first;
        parents.append(parentsOf(positions[i].second));
        // The levels of the parents in set order, which is the order the bounds are bound in
        // below.
        QList<int>& shape = levels.emplace_back();
        for (const Address& parent : parents.back())
            shape.append(parent.first);
    }
    const SqliteLoadTexts& texts = sqliteLoadTextsFor(levels);

    SqlStatement leaves(db, texts.leaves);
    SqlStatement stored(db, texts.nodes);
    for (qsizetype i = 0; i < positions.size(); ++i) {
        bindNumberedPosition(leaves, firstMarkOf(i), positions[i].first);
        bindNumberedPosition(stored, firstMarkOf(i), positions[i].first);
    }
    int leafMark = firstMarkOf(positions.size());
    int nodeMark = leafMark;
    // Walks positions and parents just as `sqliteLoadTexts` did, so each bound meets the mark
    // numbered for it.
    for (const std::set<Address>& ofPosition : std::as_const(parents)) {
        for (const auto& [level, index] : ofPosition) {
            if (level == 1) {
                leaves.bindNumbered(leafMark++, dateOfNumber(firstDayOf(1, index)));
                // BETWEEN includes its upper end, hence the day before the next node's first.
                leaves.bindNumbered(leafMark++, dateOfNumber(firstDayOf(1, index + 1) - 1));
            } else {
                stored.bindNumbered(nodeMark++, level - 1);
                stored.bindNumbered(nodeMark++, index * fanOut);
                stored.bindNumbered(nodeMark++, index * fanOut + fanOut - 1);
            }
        }
    }
    leaves.exec(QStringLiteral("Falha ao ler o índice do estoque"));
    while (leaves.next())
        indexes[leaves.value(0).toInt()].takeLeaf(leaves.value(1), leaves.value(2).toDouble());
    stored.exec(QStringLiteral("Falha ao ler o índice do estoque"));
    while (stored.next())
        indexes[stored.value(0).toInt()].takeNode(
            stored.value(1).toInt(), stored.value(2).toLongLong(), stored.value(3).toDouble(),
            stored.value(4).toDouble());
    return indexes;
}

void StockIndex::setDay(const QDate& day, bool hasRow, double netQuantity)
{
    const qint64 number = dayNumber(day);
    // A row with net quantity 0 is not the same as no row: it gives a lowest of 0 and takes part
    // in the minimum, while a missing day leaves it at infinity.
    if (hasRow)
        nodes_[{0, number}] = {netQuantity, netQuantity};
    else
        nodes_.erase({0, number});
    // Upwards only, since each node is computed from the level just below. The siblings on the
    // path must have been loaded, or they would count as empty and the ancestors would lose their
    // movement.
    for (int level = 1; level < rootLevel; ++level)
        recompute({level, number >> (fanOutBits * level)});
}

StockIndex::Node StockIndex::range(const QDate& from, const QDate& to) const
{
    // `daysHeld` lies one past the last valid day, so a null `to` includes that day, which no date
    // passed as `to` can do.
    return range({rootLevel, 0}, from.isNull() ? 0 : dayNumber(from),
                 to.isNull() ? daysHeld : dayNumber(to));
}

StockIndex::Node StockIndex::node(const Address& address) const
{
    const auto it = nodes_.find(address);
    // A node that was not loaded looks the same here as one without rows.
    return it == nodes_.end() ? Node{} : it->second;
}

StockIndex::Node StockIndex::range(const Address& address, qint64 from, qint64 to) const
{
    const auto& [level, index] = address;
    const qint64 first = firstDayOf(level, index);
    const qint64 end = firstDayOf(level, index + 1);
    // Outside the range: the neutral node leaves the caller's sum as it was.
    if (end <= from || first >= to)
        return {};
    // A node wholly inside answers from its stored sums without visiting its children. The root
    // has none stored, so it goes down even when the range covers everything. A leaf is a single
    // day, either inside or outside, so the descent ends at level 0 at the latest.
    if (from <= first && end <= to && level < rootLevel)
        return node(address);
    Node result;
    // Children are joined in day order, as the running sum requires. For [18, 33), node 1 of level
    // 1 contributes days 18 to 31 and node 2 only day 32.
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
    // An infinite lowest means no day below has a row. The movement cannot tell this, since days
    // with rows may cancel out to 0.
    if (std::isinf(result.lowest))
        nodes_.erase(address);
    else
        nodes_[address] = result;
    // Recorded for erased nodes as well, so that `write` knows to delete their stored rows.
    changed_.insert(address);
}

void StockIndex::write(WriteBatch& batch, const QList<StockIndex>& indexes)
{
    QSqlDatabase& db = batch.db();
    // Holds pointers into `indexes`, which must stay in place until the upserts below have been
    // built.
    QList<std::pair<const StockIndex*, Address>> kept;
    for (const StockIndex& index : indexes) {
        for (const Address& address : index.changed_) {
            // A changed address still in the map is upserted; one that is gone is deleted, here
            // and at once, on either database.
            if (index.nodes_.count(address)) {
                kept.append({&index, address});
                continue;
            }
            SqlStatement removal(
                db,
                QStringLiteral("DELETE FROM SALDOFAIXA WHERE %1 AND NRNIVEL = ? AND NRFAIXA = ?")
                    .arg(positionMarks));
            bindPosition(removal, index.position_);
            removal.add(address.first);
            removal.add(address.second);
            removal.exec(QStringLiteral("Falha ao gravar o índice do estoque"));
        }
    }
    if (kept.isEmpty())
        return;
    if (isPostgresql(db)) {
        upsertPostgresqlNodes(batch, kept);
        return;
    }
    // 600 nodes go out as 256, 256 and 88.
    for (qsizetype start = 0; start < kept.size(); start += nodesPerUpsert)
        upsertNodes(db, kept.mid(start, nodesPerUpsert));
}

void StockIndex::upsertNodes(QSqlDatabase& db,
                             const QList<std::pair<const StockIndex*, Address>>& nodes)
{
    // One group per node: six marks for the position, then level, index, movement and lowest,
    // added in that order below.
    const QStringList rows(nodes.size(), QStringLiteral("(?,?,?,?,?,?,?,?,?,?)"));
    SqlStatement upsert(
        db, QStringLiteral("INSERT INTO SALDOFAIXA (%1, NRNIVEL, NRFAIXA, QTMOVIMENTO, QTMINIMA)"
                           " VALUES %2 ON CONFLICT (%1, NRNIVEL, NRFAIXA) DO UPDATE SET"
                           " QTMOVIMENTO = excluded.QTMOVIMENTO, QTMINIMA = excluded.QTMINIMA")
                .arg(keyColumns, rows.join(QLatin1Char(','))));
    for (const auto& [index, address] : nodes) {
        // `write` passes only addresses found in the map, so `at` finds each of them.
        const Node& stored = index->nodes_.at(address);
        bindPosition(upsert, index->position_);
        upsert.add(address.first);
        upsert.add(address.second);
        upsert.add(stored.movement);
        upsert.add(stored.lowest);
    }
    upsert.exec(QStringLiteral("Falha ao gravar o índice do estoque"));
}

// the same upsert of fixed text, the nodes as JSON rows
void StockIndex::upsertPostgresqlNodes(WriteBatch& batch,
                                       const QList<std::pair<const StockIndex*, Address>>& nodes)
{
    // The selected columns pair with the insert list by place: b to s are the position, v and n
    // the level and index, m and q the movement and lowest. PostgreSQL refuses an upsert that
    // meets the same key twice, so no two indexes in one write may share a position.
    static const QString text =
        QStringLiteral("INSERT INTO SALDOFAIXA (%1, NRNIVEL, NRFAIXA, QTMOVIMENTO, QTMINIMA)"
                       " SELECT b, p, w, l, t, s, v, n, m, q FROM (%2) R ON CONFLICT (%1, NRNIVEL,"
                       " NRFAIXA) DO UPDATE SET QTMOVIMENTO = excluded.QTMOVIMENTO,"
                       " QTMINIMA = excluded.QTMINIMA")
            .arg(keyColumns,
                 jsonRowsSelect(positionRowColumns +
                                QStringList{QStringLiteral("v INTEGER"), QStringLiteral("n BIGINT"),
                                            QStringLiteral("m DOUBLE PRECISION"),
                                            QStringLiteral("q DOUBLE PRECISION")}));
    QJsonArray rows;
    for (const auto& [index, address] : nodes) {
        const Node& stored = index->nodes_.at(address);
        QJsonArray row = positionRow(index->position_);
        row.append(address.first);
        row.append(address.second);
        row.append(stored.movement);
        row.append(stored.lowest);
        rows.append(row);
    }
    batch.add(text, {jsonText(rows)}, QStringLiteral("Falha ao gravar o índice do estoque"));
}

} // namespace appserver
