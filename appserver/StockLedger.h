#pragma once

#include "PostingRecord.h"
#include "StockKey.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <map>

class QSqlDatabase;

namespace appserver {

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

/// The daily balances (SALDOESTOQUE) of the positions a posting moves. Movements are added
/// (a reversal adds them with the opposite sign), `plan` works the new balances out from the
/// earliest day moved on, and `write` stores them. The rows of the positions from those days on
/// are read by one query; the days moved and the later days whose average cost changes are
/// rewritten, and the quantities of the later days shift by one statement over their key range,
/// so the cost follows the balances moved.
class StockLedger {
public:
    /// The day's closing balance: entries change the average cost, exits leave it.
    static StockBalance closeDay(const StockBalance& previous, const DayMovement& moved);

    /// The position a posting line moves: movement branch, CDPRODMOVI, warehouse, location, lot,
    /// sub-lot.
    static StockKey keyOfLine(const PostingRecord& line);

    /// A posting line's movement: `entry` for an entry posting, `sign` -1 to take it back.
    /// Its value is VRTOTLANCTO; its gross value VRLANCTOBRUT (per stock unit) x QTLANCTOEST.
    void add(const PostingRecord& line, bool entry, int sign);

    /// Reads the balances concerned and works out their new values. Answers the positions
    /// whose balance the movements make negative (or more negative) on some day.
    QList<StockKey> plan(QSqlDatabase& db);

    /// Stores what `plan` worked out.
    void write(QSqlDatabase& db) const;

    /// The earliest day moved; null when nothing moves.
    QDate firstDay() const;

private:
    struct Row {
        StockKey position;
        QDate day;
        StockBalance balance;
        DayMovement moved;
    };
    /// A stored balance row of a position.
    struct StoredDay {
        QDate day;
        StockBalance balance;
        DayMovement moved;
    };
    /// The positions that move, from their first day moved on.
    struct Moving {
        StockKey position;
        QMap<QDate, DayMovement> days;
        StockBalance previous;   ///< the balance before the first day moved
        QList<StoredDay> stored; ///< the stored rows from the first day moved on
    };
    static void readBalances(QSqlDatabase& db, QList<Moving>& positions);
    void planPosition(const Moving& moving, bool* turnsNegative);

    /// the quantities of a position's rows after `after` move by `quantity`
    struct Shift {
        StockKey position;
        QDate after;
        double quantity = 0;
    };

    std::map<StockKey, QMap<QDate, DayMovement>, StockKeyLess> changes_;
    QList<Shift> shifts_;
    QList<Row> upserts_;
    QList<std::pair<StockKey, QDate>> removals_;
};

} // namespace appserver
