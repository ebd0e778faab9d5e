#pragma once

#include "PostingRecord.h"
#include "SqlStatement.h"
#include "StockIndex.h"
#include "StockKey.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <map>

class QSqlDatabase;

namespace appserver {

class WriteBatch;

/// What moved in one position on one day (stock unit; values are totals).
struct DayMovement {
    double entryQuantity = 0;
    double entryValue = 0;
    double entryGrossValue = 0;
    double exitQuantity = 0;

    DayMovement& operator+=(const DayMovement& other);
    bool isEmpty() const;
};

/// Orders stock positions, for the ledger's maps.
struct StockKeyLess {
    bool operator()(const StockKey& a, const StockKey& b) const;
};

/// A balance row: a position's state at the end of a day and what moved that day.
struct BalanceRow {
    StockKey position;
    QDate day;
    StockBalance balance;
    DayMovement moved;
};

/// The daily balances (SALDOESTOQUE) of the positions a posting moves. Movements are added
/// (a reversal adds them with the opposite sign), `plan` works the new balances out and `write`
/// stores them. Only the rows from the first to the last day moved are read and rewritten; the
/// quantities of the later days are answered by the index of net movements (StockIndex), and
/// their rows are left to StockRevaluation from the position's pending day on (SCHEMA.md).
class StockLedger {
public:
    /// The day's closing balance: entries change the average cost, exits leave it.
    static StockBalance closeDay(const StockBalance& previous, const DayMovement& moved);

    /// The position a posting line moves: movement branch, CDPRODMOVI, warehouse, location, lot,
    /// sub-lot.
    static StockKey keyOfLine(const PostingRecord& line);

    /// Holds the positions' balances for this transaction: a PostgreSQL advisory lock per
    /// position, taken in one order; SQLite already writes one transaction at a time.
    static void lockPositions(QSqlDatabase& db, const QList<StockKey>& positions);

    /// Stores whole balance rows, by batches.
    static void storeRows(QSqlDatabase& db, const QList<BalanceRow>& rows);
    static void storeRows(WriteBatch& batch, const QList<BalanceRow>& rows);

    /// A posting line's movement: `entry` for an entry posting, `sign` -1 to take it back.
    /// Its value is VRTOTLANCTO; its gross value VRLANCTOBRUT (per stock unit) x QTLANCTOEST.
    void add(const PostingRecord& line, bool entry, int sign);

    /// Locks the positions moved, reads their balances and works out their new values.
    /// Answers the positions whose balance the movements make negative (or more negative) on
    /// some day.
    QList<StockKey> plan(QSqlDatabase& db);

    /// Stores what `plan` worked out.
    void write(QSqlDatabase& db) const;
    /// The same, the rows and the index waiting in the batch on PostgreSQL.
    void write(WriteBatch& batch) const;

    /// Whether `write` left later rows of a position to recompute.
    bool leavesPending() const;

    /// The earliest day moved; null when nothing moves.
    QDate firstDay() const;

private:
    /// A stored balance row of a position.
    struct StoredDay {
        QDate day;
        StockBalance balance;
        DayMovement moved;
    };
    /// The positions that move, from the last row before their first day moved to the last.
    struct Moving {
        StockKey position;
        QMap<QDate, DayMovement> days;
        QDate previousDay;       ///< of the last row before the first day moved; null: none
        StockBalance previous;   ///< its balance
        QList<StoredDay> stored; ///< the stored rows from the first to the last day moved
        bool laterRows = false;  ///< rows after the last day moved
        QDate pending;           ///< from which day the stored rows may be stale; null: none
    };
    /// What a position's pending day becomes.
    struct Pending {
        StockKey position;
        QDate day; ///< null: nothing pending any more
    };
    /// On SQLite, the balances of up to 64 positions by one statement, and of all by batches.
    static SqlStatement balancesRead(QSqlDatabase& db, const QList<Moving>& positions);
    static void readBalances(QSqlDatabase& db, QList<Moving>& positions);
    /// On PostgreSQL the balances and the indexes (of the positions as wanted) by one statement.
    static QList<StockIndex> readBalancesAndIndexes(QSqlDatabase& db, QList<Moving>& positions,
                                                    const QList<StockIndex::Wanted>& wanted);
    static void takeBalanceRow(Moving& moving, const SqlStatement& query);
    static void sortStored(QList<Moving>& positions);
    void planPosition(const Moving& moving, StockIndex& index, bool* turnsNegative);

    std::map<StockKey, QMap<QDate, DayMovement>, StockKeyLess> changes_;
    QList<BalanceRow> upserts_;
    QList<std::pair<StockKey, QDate>> removals_;
    QList<StockIndex> indexes_;
    QList<Pending> pending_;
};

} // namespace appserver
