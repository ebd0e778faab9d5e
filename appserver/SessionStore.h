#pragma once

#include <QHash>
#include <QString>
#include <mutex>
#include <optional>

class QSqlDatabase;

namespace appserver {

/// Bearer tokens of open sessions, kept in the database (only their hash) so any server of a
/// shared database accepts them. A token expires after a period without use. A token checked
/// against the database is trusted from memory for a few seconds, and its last use is written
/// back at most about once a minute, so a call costs no database round trip for its session.
class SessionStore {
public:
    /// An operator keeps at most `perOperator` sessions: a new one ends the least recently used.
    SessionStore(qint64 idleTimeoutMs, int perOperator);

    /// A new random token for the operator.
    QString open(QSqlDatabase& db, const QString& operatorCode);
    /// Ends the token's session at once; false when there was none.
    bool close(QSqlDatabase& db, const QString& token);
    /// The session's operator, or nothing for an unknown or expired token; a hit counts as use.
    std::optional<QString> operatorFor(QSqlDatabase& db, const QString& token);

private:
    struct Known {
        QString operatorCode;
        qint64 storedUse = 0; ///< the last use the database holds
        qint64 checkedAt = 0; ///< when the database last confirmed the token
    };

    std::optional<Known> remembered(const QString& hash, qint64 now);
    void remember(const QString& hash, const Known& known, qint64 now);
    void forget(const QString& hash);
    void endOldestBeyondLimit(QSqlDatabase& db, const QString& operatorCode);

    qint64 idleTimeoutMs_;
    qint64 touchIntervalMs_;
    int perOperator_;
    std::mutex mutex_;
    QHash<QString, Known> known_; // by token hash
};

} // namespace appserver
