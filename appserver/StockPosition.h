#pragma once

#include "StockKey.h"

#include <QDate>
#include <QList>

class QSqlDatabase;

namespace appserver {

/// Reads stock positions from the daily balances: the state of a position on a date is its
/// latest balance on or before that date.
class StockPosition {
public:
    struct Entry {
        StockKey key;
        StockBalance balance;
    };

    /// One position, all codes given exactly (one index seek).
    static StockBalance balanceOn(QSqlDatabase& db, const StockKey& key, const QDate& date);

    /// Every position of the key's branch and stock product whose codes match the key's;
    /// an empty code matches any. Ordered by warehouse, location, lot, sub-lot.
    static QList<Entry> positionsOn(QSqlDatabase& db, const StockKey& filter, const QDate& date);

    /// The sum of the matching positions (exact seek when every code is given); the unit costs
    /// are averages weighted by quantity.
    static StockBalance totalOn(QSqlDatabase& db, const StockKey& filter, const QDate& date);
};

} // namespace appserver
