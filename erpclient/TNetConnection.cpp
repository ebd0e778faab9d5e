#include "erpclient/TNetConnection.h"

#include "erpclient/ServerError.h"
#include "erpclient/Session.h"
#include "platform/data/Abort.h"
#include "platform/data/WireValue.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace erpclient {

namespace {
// an empty date (a screen's date 0) travels as null: the server takes no empty date text
QJsonValue wireOf(const QVariant& value) {
    const bool emptyDate =
        (value.metaType() == QMetaType::fromType<QDateTime>() && !value.toDateTime().isValid()) ||
        (value.metaType() == QMetaType::fromType<QDate>() && !value.toDate().isValid());
    return emptyDate ? QJsonValue(QJsonValue::Null) : platform::data::toWire(value);
}
} // namespace

TNetConnection::TNetConnection() = default;
TNetConnection::~TNetConnection() = default;

void TNetConnection::Connect() {
    if (Connected())
        return;
    if (OnBeforeConnect)
        OnBeforeConnect(*this);
    transport_ = makeTransport(Host, Port, session().Token, Timeouts);
}

void TNetConnection::Disconnect() { transport_.reset(); }

QVariant TNetConnection::call(const QString& method, const QList<CallArg>& args,
                              const QString& idempotencyKey) {
    Connect();
    QJsonArray wireArgs;
    for (const CallArg& arg : args)
        wireArgs.append(wireOf(arg.value()));
    QJsonObject request{{QStringLiteral("module"), ServerName},
                        {QStringLiteral("method"), method},
                        {QStringLiteral("args"), wireArgs}};
    if (!idempotencyKey.isEmpty())
        request.insert(QStringLiteral("idempotencyKey"), idempotencyKey);
    const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);

    const QJsonObject answer = requestJson(*transport_, Host, Port, QStringLiteral("/v1/call"), &body);

    if (answer.contains(QStringLiteral("error"))) {
        QString message =
            answer.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
        if (message.isEmpty())
            message = QStringLiteral("O servidor de aplicação recusou a operação %1.").arg(method);
        if (ThrowException)
            throw platform::Error(message);
        return QVariant::fromValue(ServerError{message});
    }
    const QJsonArray answeredArgs = answer.value(QStringLiteral("args")).toArray();
    for (int i = 0; i < args.size() && i < answeredArgs.size(); ++i)
        if (args[i].isByRef())
            args[i].writeBack(platform::data::fromWire(answeredArgs[i]));
    return platform::data::fromWire(answer.value(QStringLiteral("result")));
}

} // namespace erpclient
