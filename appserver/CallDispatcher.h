#pragma once

#include "MethodRegistry.h"

#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>

class QSqlDatabase;

namespace appserver {

/// One call of a remote method: finds it, checks its arguments, runs it (a writing method in one
/// transaction, all of it or nothing) and answers `{"result":…,"args":{…}}` as JSON bytes (`args`:
/// the arguments it changed, by position). A writing call with an idempotency key runs at most
/// once per operator and key: a repeat of the same request gets the answer of the first run, a
/// different request under the key is refused (422); a read keeps nothing for its key. Kept
/// answers go after `retentionDays`. Raises CallError for a refused request and platform::Error
/// for a business refusal (nothing of the call is kept then).
class CallDispatcher {
public:
    CallDispatcher(const MethodRegistry& registry, int retentionDays);

    /// `spill`, when given, may take a read's answer away in pieces while it is written (sending
    /// them on); what it leaves is answered.
    QByteArray call(QSqlDatabase& db, const QString& operatorCode, const QString& module,
                    const QString& method, QVariantList args, const QString& idempotencyKey,
                    const std::function<void(QByteArray& written)>& spill = {}) const;

private:
    void purgeExpiredKeys(QSqlDatabase& db) const;

    const MethodRegistry& registry_;
    qint64 retentionMs_;
    mutable std::atomic<qint64> lastPurgeMs_{0};
};

} // namespace appserver
