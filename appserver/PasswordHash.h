#pragma once

#include <QString>

namespace appserver {

/// Salted PBKDF2-HMAC-SHA256 password hashes, stored as `pbkdf2-sha256$iterations$salt$hash`.
class PasswordHash {
public:
    static constexpr int defaultIterations = 600000;

    static QString make(const QString& password, int iterations = defaultIterations);
    /// Compares in constant time; a malformed stored value never matches.
    static bool matches(const QString& password, const QString& stored);
};

} // namespace appserver
