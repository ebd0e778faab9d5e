/*
 * Calls methods of a remote module by sending JSON requests and decoding the answers. A call
 * connects if needed, builds its body, takes a reply read ahead for it or sends the body, then
 * writes changed values back into by-reference arguments and returns the result. Sending also
 * handles a session refused with status 401, renewing it and trying once more. All connections
 * share the session's token and one count of calls.
 */
#include "erpclient/TNetConnection.h"

#include "erpclient/CallPrefetch.h"
#include "erpclient/ServerError.h"
#include "erpclient/Session.h"
#include "platform/data/Abort.h"
#include "platform/data/WireValue.h"

#include <QJsonObject>

namespace erpclient {

namespace {
// the server gives back only what it changed, by position
void writeBack(const QList<CallArg>& args, const QMap<int, QVariant>& changedArgs)
{
    // Positions outside the argument list, or of arguments passed by value, are ignored.
    for (auto it = changedArgs.cbegin(); it != changedArgs.cend(); ++it)
        if (it.key() >= 0 && it.key() < args.size() && args[it.key()].isByRef())
            args[it.key()].writeBack(it.value());
}
} // namespace

TNetConnection::TNetConnection() = default;
TNetConnection::~TNetConnection() = default;

void TNetConnection::Connect()
{
    if (Connected())
        return;
    if (OnBeforeConnect)
        OnBeforeConnect(*this);
    // Kept beside the transport so that send can tell whether the session has changed its token
    // since this connection was made.
    token_ = session().Token;
    transport_ = makeTransport(Host, Port, token_, Timeouts);
}

TransportReply TNetConnection::send(const QString& path, const QByteArray& body)
{
    Connect();
    TransportReply reply = request(*transport_, Host, Port, path, &body);
    if (reply.status != 401)
        return reply;
    // another connection may have renewed it already
    const bool renewed =
        token_ != session().Token || (session().RenewToken && session().RenewToken());
    if (!renewed)
        return reply;
    // Connect returns at once while a transport exists, so the old one must go before a new one
    // can carry the renewed token. OnBeforeConnect runs again here. The second reply is returned
    // whatever its status, so a repeated 401 does not loop.
    Disconnect();
    Connect();
    return request(*transport_, Host, Port, path, &body);
}

// the request body in one pass: small calls are many, and packets can be large
QByteArray TNetConnection::requestBody(const QString& method, const QVariantList& args,
                                       const QString& idempotencyKey) const
{
    using platform::data::appendWire;
    QByteArray body("{\"module\":");
    appendWire(body, ServerName);
    body += ",\"method\":";
    appendWire(body, method);
    body += ",\"args\":[";
    for (int i = 0; i < args.size(); ++i) {
        if (i > 0)
            body += ',';
        appendWire(body, args[i]);
    }
    body += ']';
    // Without a key the member is left out altogether, not sent as empty text.
    if (!idempotencyKey.isEmpty()) {
        body += ",\"idempotencyKey\":";
        appendWire(body, idempotencyKey);
    }
    body += '}';
    return body;
}

TransportReply TNetConnection::post(const QString& path, const QByteArray& body)
{
    return send(path, body);
}

void TNetConnection::Disconnect()
{
    transport_.reset();
}

QVariant TNetConnection::call(const QString& method, const QList<CallArg>& args,
                              const QString& idempotencyKey)
{
    Connect();
    // Counted before the reply is known, so calls that fail and calls answered from a kept reply
    // count too.
    ++callsMade_;
    QVariantList values;
    values.reserve(args.size());
    for (const CallArg& arg : args)
        values.append(arg.value());
    // Built even when no request goes out, because the kept reply is looked up by this body.
    const QByteArray body = requestBody(method, values, idempotencyKey);
    std::optional<TransportReply> kept = CallPrefetch::take(*this, body);
    const TransportReply reply = kept ? std::move(*kept) : send(QStringLiteral("/v1/call"), body);
    // an answer as the server writes it is read in one pass, its packets' records as a record
    // set keeps them; anything else, errors included, through the document tree
    if (std::optional<platform::data::CallAnswer> read = platform::data::callAnswerFromJsonBytes(
            reply.body, platform::data::PacketForm::Columns)) {
        writeBack(args, read->changedArgs);
        return std::move(read->result);
    }
    const QJsonObject answer = replyJson(reply, Host, Port);

    if (answer.contains(QStringLiteral("error"))) {
        QString message = answer.value(QStringLiteral("error"))
                              .toObject()
                              .value(QStringLiteral("message"))
                              .toString();
        if (message.isEmpty())
            message = QStringLiteral("O servidor de aplicação recusou a operação %1.").arg(method);
        if (ThrowException)
            throw platform::Error(message);
        // By-reference arguments keep their values on this path, and the caller has to test the
        // result for a ServerError.
        return QVariant::fromValue(ServerError{message});
    }
    const QJsonObject changed = answer.value(QStringLiteral("args")).toObject();
    QMap<int, QVariant> changedArgs;
    for (auto it = changed.begin(); it != changed.end(); ++it) {
        // Keys are argument positions written as text, so "2" names the third argument; a key that
        // is no number is skipped.
        bool isPosition = false;
        const int i = it.key().toInt(&isPosition);
        if (isPosition)
            changedArgs.insert(i, platform::data::fromWire(it.value()));
    }
    writeBack(args, changedArgs);
    return platform::data::fromWire(answer.value(QStringLiteral("result")));
}

} // namespace erpclient
