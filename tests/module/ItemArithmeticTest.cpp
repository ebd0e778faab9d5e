/*
 * Runs the quantity and price arithmetic on plain numbers, with no screen, server or database. The
 * tests call free functions that take doubles and QVariants and hand back a bool or a small struct
 * of results. No state passes between cases, so a row can be added or moved without touching the
 * others. Null, zero and negative inputs stand beside ordinary ones because they choose the
 * fallback branches.
 */
#include "Cli_Est59000/ItemArithmetic.h"

#include "Cli_Est59000/StockComparison.h"

#include <gtest/gtest.h>

namespace {

// A difference below the sixth decimal does not count: 10.0000001 against 10 is no shortage,
// 10.000001 is.
TEST(StockComparisonTest, AQuantityIsShortOnlyWhenItPassesTheStockAtSixDecimals)
{
    struct Case {
        const char* name;
        double quantity;
        double stock;
        bool shortage;
    } const cases[] = {
        {"equal quantity and stock", 10, 10, false},
        {"below the stock", 9.5, 10, false},
        {"above only in the seventh decimal", 10.0000001, 10, false},
        {"above in the sixth decimal", 10.000001, 10, true},
        {"zero against a negative stock", 0, -5, true},
        {"any quantity against a negative stock", 3, -0.5, true},
        {"zero against zero", 0, 0, false},
        {"largest item quantity against a larger stock", 999999999.999, 1e10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quantityExceedsStock(c.quantity, c.stock), c.shortage);
    }
}

// The quantity is header times per-unit, and the stock quantity is that result times the factor: 2
// x 0.5 = 1, then 1 x 1000 = 1000. A missing, zero or negative factor must leave both equal, as in
// 3 x 2 = 6.
TEST(ExplosionArithmeticTest, AComponentTakesTheHeaderQuantityInBothUnits)
{
    struct Case {
        const char* name;
        double header;
        double perUnit;
        QVariant factor;
        double quantity;
        double stockQuantity;
    } const cases[] = {
        {"half a component with a factor of 1000", 2, 0.5, 1000.0, 1, 1000},
        {"one box of 20 for five cabinets", 5, 0.2, 100.0, 1, 100},
        {"no factor counts as 1", 3, 2, QVariant(), 6, 6},
        {"a zero factor counts as 1", 3, 2, 0.0, 6, 6},
        {"a negative factor counts as 1", 3, 2, -4.0, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ComponentQuantities line = explodeComponent(c.header, c.perUnit, c.factor);
        EXPECT_DOUBLE_EQ(line.quantity, c.quantity);
        EXPECT_DOUBLE_EQ(line.stockQuantity, c.stockQuantity);
    }
}

TEST(ItemPriceTest, ItemsArePricedOnlyFromAPositiveUnitCost)
{
    const ItemPrice priced = priceFromPosition(4, 2.5, 3.0);
    EXPECT_DOUBLE_EQ(priced.unitValue, 2.5);
    EXPECT_DOUBLE_EQ(priced.totalValue, 10);
    EXPECT_DOUBLE_EQ(priced.stockValue, 2.5);
    EXPECT_DOUBLE_EQ(priced.grossValue, 3);
    // A cost of zero, below zero or null clears all four results, even the gross value, whose own
    // argument is still 3.0.
    for (const QVariant& cost : {QVariant(0.0), QVariant(-1.0), QVariant()}) {
        const ItemPrice none = priceFromPosition(4, cost, 3.0);
        EXPECT_EQ(none.unitValue, 0);
        EXPECT_EQ(none.totalValue, 0);
        EXPECT_EQ(none.stockValue, 0);
        EXPECT_EQ(none.grossValue, 0);
    }
}

TEST(PostingLineValuationTest, TheLineIsValuedByItsUnitValueOrByItsComponents)
{
    struct Case {
        const char* name;
        double quantity;
        QVariant unitValue;
        QVariant factor;
        double componentsTotal;
        // Filled by position: gross, stock, total and unit value, then stock quantity. Without a
        // unit value the components' total is spread: 150 / 3 = 50 per unit, 50 / 2 = 25 per stock
        // unit, and 3 x 2 = 6 in stock. With unit value 10 the 150 plays no part: 3 x 10 = 30 and
        // 10 / 2 = 5.
        PostingLineValues expected;
    } const cases[] = {
        {"no unit value: the components' 150 over 3 with factor 2",
         3,
         0.0,
         2.0,
         150,
         {25, 25, 150, 50, 6}},
        {"a null unit value is no unit value", 3, QVariant(), 2.0, 150, {25, 25, 150, 50, 6}},
        {"unit value 10 over 3 with factor 2", 3, 10.0, 2.0, 150, {5, 5, 30, 10, 6}},
        {"unit value with factor 0: no conversion", 3, 10.0, 0.0, 150, {10, 10, 30, 10, 3}},
        {"no unit value with factor 0: no division by zero",
         3,
         0.0,
         0.0,
         150,
         {50, 50, 150, 50, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PostingLineValues v =
            valuePostingLine(c.quantity, c.unitValue, c.factor, c.componentsTotal);
        EXPECT_DOUBLE_EQ(v.grossValue, c.expected.grossValue);
        EXPECT_DOUBLE_EQ(v.stockValue, c.expected.stockValue);
        EXPECT_DOUBLE_EQ(v.totalValue, c.expected.totalValue);
        EXPECT_DOUBLE_EQ(v.unitValue, c.expected.unitValue);
        EXPECT_DOUBLE_EQ(v.stockQuantity, c.expected.stockQuantity);
    }
}

} // namespace
