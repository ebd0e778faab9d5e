/*
 * Probes liesInDateWindow around a fixed processing date. Each row gives the rules for one side of
 * that date and an offset in days, and the bounds are tested in pairs: the last day allowed and
 * the first one refused. The rows also pin down that the branch's rule takes precedence over the
 * company's.
 */
#include "Cli_Est59000/DateWindow.h"

#include <gtest/gtest.h>

namespace {

const QDate processing(2026, 3, 20);

struct WindowCase {
    const char* name;
    WithdrawalDateRules rules;
    // Negative offsets lie before the processing date: -5 is 15 March 2026, 3 is 23 March.
    int daysFromProcessing;
    bool inWindow;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

// Before-side rules; the after side allows nothing beyond the processing date.
WithdrawalDateRules before(const char* branchFlag, int branchDays, const char* companyFlag,
                           int companyDays)
{
    return {branchFlag, branchDays, companyFlag, companyDays, "N", 0, "N", 0};
}

// Mirror of before(): both flags of the before side are N, so no earlier day is allowed.
WithdrawalDateRules after(const char* branchFlag, int branchDays, const char* companyFlag,
                          int companyDays)
{
    return {"N", 0, "N", 0, branchFlag, branchDays, companyFlag, companyDays};
}

// The day counts are not zero on purpose: with both flags N, neither 5 nor 10 days may open the
// window.
const WithdrawalDateRules nothingAllowed = before("N", 5, "N", 10);

WindowCase allowed(const char* name, WithdrawalDateRules rules, int days)
{
    return {name, rules, days, true};
}

WindowCase refused(const char* name, WithdrawalDateRules rules, int days)
{
    return {name, rules, days, false};
}

class DateWindowTest : public testing::TestWithParam<WindowCase> {};

TEST_P(DateWindowTest, DecidesWhetherTheWithdrawalMayStillChange)
{
    const WindowCase& c = GetParam();
    EXPECT_EQ(liesInDateWindow(processing, processing.addDays(c.daysFromProcessing), c.rules),
              c.inWindow);
}

// With before("S", 2, "S", 10) the earliest day allowed is 18 March, so -3, which is 17 March, is
// refused although the company's 10 days would cover it.
INSTANTIATE_TEST_SUITE_P(
    Bounds, DateWindowTest,
    testing::Values(
        allowed("BranchDaysBeforeExactlyAtTheBound", before("S", 5, "N", 0), -5),
        refused("BranchDaysBeforeOneDayEarlier", before("S", 5, "N", 0), -6),
        allowed("BranchFlagWinsOverTheCompanysLongerWindow", before("S", 2, "S", 10), -2),
        refused("BranchFlagWinsEvenWhenTheCompanyAllowsMore", before("S", 2, "S", 10), -3),
        allowed("CompanyDaysBeforeWhenTheBranchSaysN", before("N", 2, "S", 10), -10),
        refused("CompanyDaysBeforeOneDayEarlier", before("N", 2, "S", 10), -11),
        allowed("AnyFlagButNCountsAsAllowed", before("", 3, "N", 0), -3),
        allowed("BranchDaysAfterExactlyAtTheBound", after("S", 3, "N", 0), 3),
        refused("BranchDaysAfterOneDayLater", after("S", 3, "N", 0), 4),
        allowed("CompanyDaysAfterWhenTheBranchSaysN", after("N", 0, "S", 2), 2),
        refused("CompanyDaysAfterOneDayLater", after("N", 0, "S", 2), 3),
        allowed("AllFourNTheProcessingDateItself", nothingAllowed, 0),
        refused("AllFourNTheDayBefore", nothingAllowed, -1),
        refused("AllFourNTheDayAfter", nothingAllowed, 1),
        refused("AWindowBeforeDoesNotOpenTheDaysAfter", before("S", 5, "S", 5), 1),
        refused("AWindowAfterDoesNotOpenTheDaysBefore", after("S", 5, "S", 5), -1)),
    [](const auto& info) { return std::string(info.param.name); });

// Leaves out each date in turn. The first call uses an open window before the processing date, so
// the missing withdrawal date alone must cause the refusal.
TEST(DateWindowEdgeTest, AWithdrawalWithoutADateLiesInNoWindow)
{
    EXPECT_FALSE(liesInDateWindow(processing, QDate(), before("S", 5, "S", 5)));
    EXPECT_FALSE(liesInDateWindow(QDate(), processing, nothingAllowed));
}

} // namespace
