#pragma once

/// True when an item's quantity is more than the stock of the day, both taken at six decimals
/// the way the stock screens print them ("000000000000.000000"), so a difference below the
/// sixth decimal is no shortage and a negative stock is below any quantity.
bool quantityExceedsStock(double quantity, double stock);
