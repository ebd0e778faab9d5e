/*
 * Checks how StockLedger::closeDay turns a day's opening balance and its movements into the
 * closing quantity, unit cost and gross unit cost. Entries carry a value that is averaged in,
 * while exits carry a quantity alone, so the cases show which of the two may move the cost.
 */
#include <appserver/StockLedger.h>
#include <gtest/gtest.h>

namespace appserver {
namespace {

struct DayCase {
    const char* name;
    StockBalance previous;
    DayMovement moved;
    StockBalance expected;
};

DayMovement entry(double quantity, double value)
{
    return {quantity, value, value * 1.1, 0};
}
DayMovement exitOf(double quantity)
{
    return {0, 0, 0, quantity};
}

TEST(PostingLedgerRuleTest, DayClosesWithTheMovingAverage)
{
    // The third case averages before the exit: (10 * 2 + 40) / (10 + 10) = 3, then 20 - 5 leaves
    // 15.
    const DayCase cases[] = {
        {"entry averages with the stock held", {10, 2, 2.2}, entry(10, 40), {20, 3, 3.3}},
        {"exit leaves the average", {10, 2, 2.2}, exitOf(4), {6, 2, 2.2}},
        {"entry and exit on one day average the entries only",
         {10, 2, 2.2},
         {10, 40, 44, 5},
         {15, 3, 3.3}},
        {"entry on negative stock takes its own cost", {-5, 9, 9.9}, entry(10, 30), {5, 3, 3.3}},
        {"exit into negative keeps the cost", {2, 7, 7.7}, exitOf(5), {-3, 7, 7.7}},
        {"first entry of a position", {0, 0, 0}, entry(4, 10), {4, 2.5, 2.75}},
    };
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StockBalance next = StockLedger::closeDay(c.previous, c.moved);
        EXPECT_DOUBLE_EQ(next.quantity, c.expected.quantity);
        EXPECT_NEAR(next.unitCost, c.expected.unitCost, 1e-12);
        EXPECT_NEAR(next.grossUnitCost, c.expected.grossUnitCost, 1e-12);
    }
}

} // namespace
} // namespace appserver
