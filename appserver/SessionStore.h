#pragma once

#include <QString>
#include <optional>

class QSqlDatabase;

namespace appserver {

/// Bearer tokens of open sessions, kept in the database (only their hash) so any server of a
/// shared database accepts them. A token expires after a period without use.
class SessionStore {
public:
    explicit SessionStore(qint64 idleTimeoutMs) : idleTimeoutMs_(idleTimeoutMs) {}

    /// A new random token for the operator.
    QString open(QSqlDatabase& db, const QString& operatorCode) const;
    /// The session's operator, or nothing for an unknown or expired token; a hit counts as use.
    std::optional<QString> operatorFor(QSqlDatabase& db, const QString& token) const;

private:
    qint64 idleTimeoutMs_;
};

} // namespace appserver
