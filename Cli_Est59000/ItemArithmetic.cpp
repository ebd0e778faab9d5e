/*
 * Computes quantities and values for component lines and the finished product's posting line,
 * without touching any record set. Explosion and posting line share effectiveFactor, so a missing
 * conversion means the same in both.
 */
#include "Cli_Est59000/ItemArithmetic.h"

double effectiveFactor(const QVariant& factor)
{
    const double value = factor.isNull() ? 0 : factor.toDouble();
    return value > 0 ? value : 1;
}

ComponentQuantities explodeComponent(double finishedQuantity, double quantityPerUnit,
                                     const QVariant& factor)
{
    // 10 finished units at 2 per unit with factor 0.5 give quantity 20 and stock quantity 10.
    const long double perUnitInStock =
        static_cast<long double>(effectiveFactor(factor)) * quantityPerUnit;
    return {finishedQuantity * quantityPerUnit, double(finishedQuantity * perUnitInStock)};
}

ItemPrice priceFromPosition(double quantity, const QVariant& unitCost, const QVariant& grossCost)
{
    const double cost = unitCost.isNull() ? 0 : unitCost.toDouble();
    if (cost <= 0)
        return {};
    return {cost, quantity * cost, cost, grossCost.isNull() ? 0 : grossCost.toDouble()};
}

PostingLineValues valuePostingLine(double quantity, const QVariant& unitValue,
                                   const QVariant& factor, double componentsTotal)
{
    const double conversion = effectiveFactor(factor);
    const double given = unitValue.isNull() ? 0 : unitValue.toDouble();
    if (given == 0) {
        // The quantity must not be zero, since it divides here. A total of 120 for 10 units at
        // factor 2 gives 6 per stock unit, 12 per unit and 20 stock units.
        const double perStockUnit = componentsTotal / (quantity * conversion);
        return {perStockUnit, perStockUnit, componentsTotal, componentsTotal / quantity,
                quantity * conversion};
    }
    const double perStockUnit = given / conversion;
    return {perStockUnit, perStockUnit, given * quantity, given, quantity * conversion};
}
