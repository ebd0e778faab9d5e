/*
 * Checks a date against a range around the processing date, both ends included. The days before
 * and the days after are chosen separately, each from the branch's rule first and then the
 * company's.
 */
#include "Cli_Est59000/DateWindow.h"

namespace {

bool allowed(const QString& flag)
{
    // Only an exact "N" forbids; a null flag or a lowercase "n" allows.
    return flag != QLatin1String("N");
}

// The day count of the first level that allows the side, or 0 when neither does.
int daysAllowed(const QString& branchFlag, int branchDays, const QString& companyFlag,
                int companyDays)
{
    if (allowed(branchFlag))
        return branchDays;
    if (allowed(companyFlag))
        return companyDays;
    return 0;
}

} // namespace

bool liesInDateWindow(const QDate& processing, const QDate& date, const WithdrawalDateRules& rules)
{
    if (!processing.isValid() || !date.isValid())
        return false;
    const int before = daysAllowed(rules.branchBeforeFlag, rules.branchDaysBefore,
                                   rules.companyBeforeFlag, rules.companyDaysBefore);
    // With 3 days before, a processing date of 10 March accepts 7 March and refuses 6 March.
    if (date < processing.addDays(-before))
        return false;
    const int after = daysAllowed(rules.branchAfterFlag, rules.branchDaysAfter,
                                  rules.companyAfterFlag, rules.companyDaysAfter);
    return date <= processing.addDays(after);
}
