/*
 * Judges a withdrawal date against the processing day and returns the key of the first rule it
 * breaks. The two sides mirror each other: an outright ban is tested first, then windowDays picks
 * the day count that bounds the distance.
 */
#include "stockrules/WithdrawalDate.h"

#include <optional>

namespace {

const QString later = QStringLiteral("Data_maior");
const QString earlier = QStringLiteral("Data_menor");
const QString outsideWindow = QStringLiteral("Data_fora_per");

bool yes(const QString& flag)
{
    return flag == QLatin1String("S");
}

bool no(const QString& flag)
{
    return flag == QLatin1String("N");
}

// The day count of one side's window: the branch's "S" wins, then the company's; no window
// otherwise.
std::optional<int> windowDays(const QString& branchFlag, int branchDays, const QString& companyFlag,
                              int companyDays)
{
    if (yes(branchFlag))
        return branchDays;
    if (yes(companyFlag))
        return companyDays;
    return std::nullopt;
}

} // namespace

QString withdrawalDateFailure(const QDate& processing, const QDate& date,
                              const WithdrawalDateRules& rules)
{
    // An invalid QDate sorts before a valid one, so without this test it would fall into the
    // comparisons below.
    if (!processing.isValid() || !date.isValid())
        return outsideWindow;
    if (date > processing) {
        // The ban needs "N" in both flags. With the branch at "N" and the company at "S" with 2
        // days, windowDays passes over the branch and allows 2 days.
        if (no(rules.branchAfterFlag) && no(rules.companyAfterFlag))
            return later;
        const auto days = windowDays(rules.branchAfterFlag, rules.branchDaysAfter,
                                     rules.companyAfterFlag, rules.companyDaysAfter);
        if (days && date > processing.addDays(*days))
            return outsideWindow;
    } else if (date < processing) {
        if (no(rules.branchBeforeFlag) && no(rules.companyBeforeFlag))
            return earlier;
        const auto days = windowDays(rules.branchBeforeFlag, rules.branchDaysBefore,
                                     rules.companyBeforeFlag, rules.companyDaysBefore);
        // The limit day itself passes: with 5 days and processing on the 20th, the 15th is
        // accepted and the 14th refused.
        if (days && date < processing.addDays(-*days))
            return outsideWindow;
    }
    return {};
}
