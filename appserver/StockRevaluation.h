#pragma once

class QSqlDatabase;

namespace appserver {

/// Recomputes the balance rows a back-dated posting left pending (SALDOPENDENTE): from a
/// position's pending day on, each row's quantity and moving-average costs are worked out again
/// from the exact row before that day and the days' own movements. Each transaction takes a
/// bounded run of rows of one position, stores them and moves the pending day past them in the
/// same commit, so the rows before the pending day are always exact (StockPosition walks the
/// others).
namespace StockRevaluation {

/// Recomputes up to `rows` rows, in as many transactions as it takes. Answers whether some
/// position is still pending.
bool catchUp(QSqlDatabase& db, int rows);

} // namespace StockRevaluation
} // namespace appserver
