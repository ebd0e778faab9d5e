#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace appserver {

class SqlStatement;

/// A stock position: branch, stock product, warehouse, location, lot and sub-lot.
/// A code the branch does not use is a single blank.
struct StockKey {
    QString branch;
    QString stockProduct;
    QString warehouse;
    QString location;
    QString lot;
    QString subLot;
};

/// State of a position at the end of a day, in the stock product's unit.
struct StockBalance {
    double quantity = 0;
    double unitCost = 0; ///< moving average
    double grossUnitCost = 0;
};

/// The condition on a table keyed by position, six marks bound by `bindPosition`.
extern const QString positionMarks;
void bindPosition(SqlStatement& statement, const StockKey& position);
/// The same condition on SQLite with numbered marks `first` to `first + 5`, which several parts
/// of one statement may share, bound once by `bindNumberedPosition`.
QString numberedPositionMarks(int first);
void bindNumberedPosition(SqlStatement& statement, int first, const StockKey& position);

/// A row of JSON rows (SqlStatement::addRows) that begins with the position, in the columns of
/// `positionRowColumns`.
QJsonArray positionRow(const StockKey& position);
extern const QStringList positionRowColumns;
/// The condition that a table's position (alias `table`) is a row's (alias `row`).
QString positionOfRow(const QString& table, const QString& row);

} // namespace appserver
