#pragma once

#include "StockKey.h"

#include <QDate>

class QSqlDatabase;

namespace appserver {

/// Keeps the daily balances in step with the posting lines. Call inside the posting's
/// transaction, once per line.
class StockLedger {
public:
    /// Applies a movement of `quantity` (stock unit; positive enters, negative leaves) on `date`:
    /// the day's balance is created or updated, and every later day of the position moves by
    /// the same quantity. An entry re-averages the unit costs of its day from `unitCost` and
    /// `grossUnitCost`; an exit leaves them. Later days keep their own costs.
    static void applyMovement(QSqlDatabase& db, const StockKey& key, const QDate& date,
                              double quantity, double unitCost, double grossUnitCost);
};

} // namespace appserver
