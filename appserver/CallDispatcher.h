#pragma once

#include "MethodRegistry.h"

#include <QJsonObject>
#include <QString>
#include <QVariantList>

class QSqlDatabase;

namespace appserver {

/// One call of a remote method: finds it, checks its arguments, runs it (a writing method in one
/// transaction, all of it or nothing) and answers `{"result":…,"args":{…}}` as JSON bytes (`args`:
/// the arguments it changed, by position). A call with an idempotency key runs at most once per
/// operator and key: a repeat gets the answer of the first run. Raises CallError for a refused
/// request and platform::Error for a business refusal (nothing of the call is kept then).
class CallDispatcher {
public:
    explicit CallDispatcher(const MethodRegistry& registry) : registry_(registry) {}

    QByteArray call(QSqlDatabase& db, const QString& operatorCode, const QString& module,
                    const QString& method, QVariantList args, const QString& idempotencyKey) const;

private:
    const MethodRegistry& registry_;
};

} // namespace appserver
