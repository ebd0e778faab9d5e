#include "Cli_Est59000/StockComparison.h"

#include <QString>

namespace {

// twelve integer digits with leading zeros and six decimals; a negative value keeps its sign
// in front, which sorts below every digit
QString sixDecimalText(double value)
{
    const QString digits = QString::number(value < 0 ? -value : value, 'f', 6);
    const QString padded = digits.rightJustified(19, QLatin1Char('0'));
    return value < 0 && digits != QLatin1String("0.000000") ? QLatin1Char('-') + padded : padded;
}

} // namespace

bool quantityExceedsStock(double quantity, double stock)
{
    return sixDecimalText(quantity) > sixDecimalText(stock);
}
