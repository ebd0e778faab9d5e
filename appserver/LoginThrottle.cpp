/*
 * Delays repeated logins by keeping one count per operator and one per client address in a single
 * map, guarded by one mutex. admit() counts each attempt it lets through, and succeeded() drops
 * both entries. Times are milliseconds from the caller, who must use one clock throughout.
 */
#include "LoginThrottle.h"

#include <algorithm>

namespace appserver {
namespace {

// remembered keys beyond this are swept of the ones whose delay has long passed
constexpr qsizetype sweepAbove = 10000;

QString operatorKey(const QString& code)
{
    return QStringLiteral("operator:") + code;
}

QString addressKey(const QString& address)
{
    return QStringLiteral("address:") + address;
}

} // namespace

LoginThrottle::LoginThrottle() : LoginThrottle(Options{}) {}

LoginThrottle::LoginThrottle(Options options) : options_(options) {}

qint64 LoginThrottle::waitFor(const Attempts& attempts, qint64 now) const
{
    const int beyond = attempts.count - options_.freeAttempts;
    if (beyond < 0)
        return 0;
    // With the defaults, counts of 3, 4 and 5 give 1000, 2000 and 4000 ms, and from 9 on the 60000
    // cap holds. Limiting the shift to 20 prevents overflow.
    const qint64 delay =
        std::min(options_.longestDelayMs, options_.firstDelayMs << std::min(beyond, 20));
    return std::max<qint64>(0, attempts.last + delay - now);
}

qint64 LoginThrottle::admit(const QString& operatorCode, const QString& address, qint64 now)
{
    const std::lock_guard lock(mutex_);
    if (attempts_.size() > sweepAbove)
        sweep(now);
    Attempts& byOperator = attempts_[operatorKey(operatorCode)];
    Attempts& byAddress = attempts_[addressKey(address)];
    // The longer wait wins; a refused attempt changes neither entry, so retrying early does not
    // lengthen the delay.
    const qint64 wait = std::max(waitFor(byOperator, now), waitFor(byAddress, now));
    if (wait > 0)
        return wait;
    for (Attempts* attempts : {&byOperator, &byAddress}) {
        ++attempts->count;
        attempts->last = now;
    }
    return 0;
}

void LoginThrottle::succeeded(const QString& operatorCode, const QString& address)
{
    const std::lock_guard lock(mutex_);
    attempts_.erase(operatorKey(operatorCode));
    attempts_.erase(addressKey(address));
}

void LoginThrottle::sweep(qint64 now)
{
    // A swept key starts again from zero.
    std::erase_if(attempts_, [&](const auto& entry) {
        return now - entry.second.last > 2 * options_.longestDelayMs;
    });
}

} // namespace appserver
