#pragma once

#include <QHashFunctions>
#include <QString>
#include <mutex>
#include <unordered_map>

namespace appserver {

/// Slows down password guessing: each login attempt counts against its operator and its client
/// address until one succeeds; past a few, the next attempt must wait a delay that doubles with
/// every further one. A refused attempt costs no password hash.
class LoginThrottle {
public:
    struct Options {
        int freeAttempts = 3;
        qint64 firstDelayMs = 1000;
        qint64 longestDelayMs = 60000;
    };

    LoginThrottle();
    explicit LoginThrottle(Options options);

    /// Counts an attempt and gives 0 when it may go ahead; otherwise the milliseconds to wait.
    qint64 admit(const QString& operatorCode, const QString& address, qint64 now);
    /// The attempt was right: its operator and address start afresh.
    void succeeded(const QString& operatorCode, const QString& address);

private:
    struct Attempts {
        int count = 0;
        qint64 last = 0;
    };

    qint64 waitFor(const Attempts& attempts, qint64 now) const;
    void sweep(qint64 now);

    Options options_;
    std::mutex mutex_;
    // by "operator:CODE" and "address:IP"; a node map, so one entry stays put while another is
    // added
    std::unordered_map<QString, Attempts> attempts_;
};

} // namespace appserver
