#pragma once

#include <QString>

namespace appserver {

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

} // namespace appserver
