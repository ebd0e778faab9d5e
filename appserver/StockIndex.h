#pragma once

#include "StockKey.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <limits>
#include <map>
#include <set>

class QJsonArray;
class QSqlDatabase;

namespace appserver {

class SqlStatement;
class WriteBatch;

/// The index of a position's net movements over days (SALDOFAIXA): a tree of fan-out 16 whose
/// leaves are the days with a balance row, each node holding its range's net movement and the
/// lowest running sum at a day with a row. A back-dated posting asks it for the lowest balance
/// of the later days and updates the few nodes above the days it moves, however long the
/// history after them.
class StockIndex {
public:
    /// Net movement of a range, and its lowest running sum at a day with a row (none: infinite).
    struct Node {
        double movement = 0;
        double lowest = std::numeric_limits<double>::infinity();
    };

    /// Days since 1 January of year 1; raises platform::Error for a day the index cannot hold.
    static qint64 dayNumber(const QDate& day);

    /// The statements that build the whole index anew from the balance rows.
    static QStringList rebuildStatements(const QSqlDatabase& db);

    /// A position and the days it moves.
    using Wanted = std::pair<StockKey, QList<QDate>>;

    /// On SQLite, the indexes of the positions, with the nodes their days need for updates and
    /// ranges that begin or end at them: two statements for up to 64 positions.
    static QList<StockIndex> load(QSqlDatabase& db, const QList<Wanted>& positions);

    /// On PostgreSQL the load is a SELECT of fixed text whose two marks take the ranges as JSON
    /// rows, and whose rows are the columns i, d, v, n, m, q; StockLedger reads it in the same
    /// statement as the balances.
    static const QString& postgresqlLoadText();
    /// The positions' indexes, their nodes still to be read, and the load's two parameters.
    static QList<StockIndex> postgresqlLoadStart(const QList<Wanted>& positions,
                                                 QJsonArray& dayRanges, QJsonArray& nodeRanges);
    /// Takes a row of the load: its index in the positions in column 0, the other five columns
    /// from `dayColumn` on.
    static void takePostgresqlRow(QList<StockIndex>& indexes, const SqlStatement& read,
                                  int dayColumn);

    /// A day's movement: with a row, its net quantity; without, the day is left out.
    void setDay(const QDate& day, bool hasRow, double netQuantity);

    /// The range [from, to) of days: its movement and lowest running sum from its first day.
    /// `to` null: to the end of time. Both ends among the days loaded, or the day after one.
    Node range(const QDate& from, const QDate& to) const;

    /// Stores the nodes the days set changed in the indexes; on PostgreSQL the upsert waits in
    /// the batch.
    static void write(WriteBatch& batch, const QList<StockIndex>& indexes);

private:
    using Address = std::pair<int, qint64>; ///< level, index within the level
    static std::set<Address> parentsOf(const QList<QDate>& days);
    static QList<StockIndex> loadSqlite(QSqlDatabase& db, const QList<Wanted>& positions);
    static void upsertNodes(QSqlDatabase& db,
                            const QList<std::pair<const StockIndex*, Address>>& nodes);
    static void upsertPostgresqlNodes(WriteBatch& batch,
                                      const QList<std::pair<const StockIndex*, Address>>& nodes);
    /// A read day with a row (its net movement), or a stored node.
    void takeLeaf(const QVariant& day, double movement);
    void takeNode(int level, qint64 index, double movement, double lowest);
    Node node(const Address& address) const;
    Node range(const Address& address, qint64 from, qint64 to) const;
    void recompute(const Address& address);

    StockKey position_;
    std::map<Address, Node> nodes_;
    std::set<Address> changed_;
};

} // namespace appserver
