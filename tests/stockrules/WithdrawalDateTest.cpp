/*
 * Checks which message key withdrawalDateFailure gives for a withdrawal date, seen from a fixed
 * processing date and under flags and day counts set for branch and company. Each table row holds
 * a rule set, a distance in days and the expected key. The helpers before and after fill in one
 * side of the rules, so that a case exercises that side alone; accepted and refused set the
 * expected outcome.
 */
#include "stockrules/WithdrawalDate.h"

#include <gtest/gtest.h>

namespace {

const QDate processing(2026, 3, 10);

struct DateCase {
    // Also becomes the test's name through the lambda at the end of the table, so it must be
    // unique and made of letters, digits or underscores.
    const char* name;
    WithdrawalDateRules rules;
    // Negative for days before the processing date, positive for days after it.
    int daysFromProcessing;
    const char* failure; // empty when accepted
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DateCase. Without it, failures would show the raw bytes of the case.
void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.name;
}

// Rules for the days before the processing date; the side after is left without a limit.
WithdrawalDateRules before(const char* branchFlag, int branchDays, const char* companyFlag,
                           int companyDays)
{
    // The first four values govern the days before the processing date, the last four those after
    // it, each time branch flag, branch days, company flag, company days.
    return {branchFlag, branchDays, companyFlag, companyDays, "", 0, "", 0};
}

WithdrawalDateRules after(const char* branchFlag, int branchDays, const char* companyFlag,
                          int companyDays)
{
    return {"", 0, "", 0, branchFlag, branchDays, companyFlag, companyDays};
}

// With N on both levels the count of 4 plays no part: even one day away is refused.
const WithdrawalDateRules allFourN{"N", 4, "N", 4, "N", 4, "N", 4};
// S with a count of 0 leaves only the processing date itself.
const WithdrawalDateRules allFourSWithoutDays{"S", 0, "S", 0, "S", 0, "S", 0};

DateCase accepted(const char* name, WithdrawalDateRules rules, int days)
{
    return {name, rules, days, ""};
}

DateCase refused(const char* name, WithdrawalDateRules rules, int days, const char* key)
{
    return {name, rules, days, key};
}

class WithdrawalDateTest : public testing::TestWithParam<DateCase> {};

TEST_P(WithdrawalDateTest, GivesTheKeyOfTheFirstRuleBroken)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(withdrawalDateFailure(processing, processing.addDays(c.daysFromProcessing), c.rules),
              QString::fromLatin1(c.failure));
}

// The bounds are inclusive. A branch S decides alone: with 3 days for the branch and 10 for the
// company, 4 days before is refused. When the branch has another flag, a company S applies with
// the company's own count: branch N with 9 and company S with 2 accepts 2 days before and refuses
// 3. N on both gives Data_menor before the processing date and Data_maior after it, while an
// exceeded window gives Data_fora_per on either side. Flags are case-sensitive, so n does not
// forbid anything.
INSTANTIATE_TEST_SUITE_P(
    BothSides, WithdrawalDateTest,
    testing::Values(
        // before the processing date
        accepted("BranchSAtItsBound", before("S", 3, "N", 0), -3),
        refused("BranchSOneDayPastItsBound", before("S", 3, "N", 0), -4, "Data_fora_per"),
        refused("BranchSWinsOverTheCompanysLongerWindow", before("S", 3, "S", 10), -4,
                "Data_fora_per"),
        accepted("BranchSWinsOverTheCompanysN", before("S", 3, "N", 0), -1),
        refused("BranchSWithAnEmptyCountRefusesTheDayBefore", before("S", 0, "S", 10), -1,
                "Data_fora_per"),
        refused("BothNForbidEarlierDates", before("N", 5, "N", 5), -1, "Data_menor"),
        accepted("BranchNCompanySAtTheCompanysBound", before("N", 9, "S", 2), -2),
        refused("BranchNCompanySPastTheCompanysBound", before("N", 9, "S", 2), -3, "Data_fora_per"),
        accepted("BranchEmptyCompanySAtTheCompanysBound", before("", 9, "S", 2), -2),
        refused("CompanySWithAnEmptyCount", before("X", 9, "S", 0), -1, "Data_fora_per"),
        accepted("BranchNCompanyEmptyWithoutLimit", before("N", 1, "", 1), -400),
        accepted("BothEmptyWithoutLimit", before("", 0, "", 0), -400),
        accepted("LowerCaseNIsNotN", before("n", 0, "N", 0), -400),
        // after the processing date
        accepted("AfterBranchSAtItsBound", after("S", 2, "N", 0), 2),
        refused("AfterBranchSOneDayPastItsBound", after("S", 2, "N", 0), 3, "Data_fora_per"),
        refused("AfterBranchSWinsOverTheCompanysLongerWindow", after("S", 2, "S", 10), 3,
                "Data_fora_per"),
        refused("AfterBranchSWithAnEmptyCount", after("S", 0, "S", 10), 1, "Data_fora_per"),
        refused("AfterBothNForbidLaterDates", after("N", 5, "N", 5), 1, "Data_maior"),
        accepted("AfterBranchNCompanySAtTheCompanysBound", after("N", 9, "S", 4), 4),
        refused("AfterBranchNCompanySPastTheCompanysBound", after("N", 9, "S", 4), 5,
                "Data_fora_per"),
        refused("AfterCompanySWithAnEmptyCount", after("", 9, "S", 0), 1, "Data_fora_per"),
        accepted("AfterBranchSCompanyNWithinTheBranchWindow", after("S", 6, "N", 0), 6),
        accepted("AfterBothEmptyWithoutLimit", after("", 0, "", 0), 4000),
        // one side's rules do not govern the other
        accepted("AWindowBeforeLeavesLaterDatesFree", before("S", 1, "S", 1), 30),
        accepted("AWindowAfterLeavesEarlierDatesFree", after("S", 1, "S", 1), -30),
        // the processing date itself
        accepted("ProcessingDateWithAllFourN", allFourN, 0),
        accepted("ProcessingDateWithAllFourSWithoutDays", allFourSWithoutDays, 0),
        refused("AllFourNTheDayBefore", allFourN, -1, "Data_menor"),
        refused("AllFourNTheDayAfter", allFourN, 1, "Data_maior")),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WithdrawalDateEdgeTest, AMissingDateIsOutsideEveryWindow)
{
    // The table accepts a day 400 days back under these same rules, so a refusal here can only
    // come from the missing date, whichever of the two it is.
    const WithdrawalDateRules free = before("", 0, "", 0);
    EXPECT_EQ(withdrawalDateFailure(processing, QDate(), free), "Data_fora_per");
    EXPECT_EQ(withdrawalDateFailure(QDate(), processing, free), "Data_fora_per");
}

} // namespace
