/*
 * Chooses how the server is reached and turns raw exchanges into JSON objects or platform::Error.
 * A transport comes from the installed factory, or is HTTP when there is none. A request then goes
 * out through it, and its reply is parsed; both failure messages name host and port.
 */
#include "erpclient/ServerTransport.h"

#include "erpclient/HttpTransport.h"
#include "platform/data/Abort.h"

#include <QJsonDocument>

namespace erpclient {

namespace {
TransportFactory& currentFactory()
{
    // A function-local static is built on first use, so a factory can be installed even during
    // static initialization. It starts empty, which selects HTTP.
    static TransportFactory factory;
    return factory;
}

QString address(const QString& host, int port)
{
    return QStringLiteral("%1:%2").arg(host).arg(port);
}
} // namespace

void setTransportFactory(TransportFactory factory)
{
    currentFactory() = std::move(factory);
}

std::unique_ptr<ServerTransport> makeTransport(const QString& host, int port, const QString& token,
                                               const TransportTimeouts& timeouts)
{
    if (currentFactory())
        return currentFactory()(host, port, token, timeouts);
    return std::make_unique<HttpTransport>(host, port, token, timeouts);
}

TransportReply request(ServerTransport& transport, const QString& host, int port,
                       const QString& path, const QByteArray* postBody)
{
    try {
        // The pointer, not its content, picks the verb: null sends a GET, while an empty body is
        // still a POST.
        return postBody ? transport.post(path, *postBody) : transport.get(path);
    } catch (const TransportFailure& failure) {
        // Only TransportFailure is translated; other exceptions pass through unchanged.
        throw platform::Error(
            QStringLiteral("Não foi possível comunicar com o servidor de aplicação %1: %2")
                .arg(address(host, port), QString::fromUtf8(failure.what())));
    }
}

QJsonObject requestJson(ServerTransport& transport, const QString& host, int port,
                        const QString& path, const QByteArray* postBody)
{
    return replyJson(request(transport, host, port, path, postBody), host, port);
}

QJsonObject replyJson(const TransportReply& reply, const QString& host, int port)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    // Valid JSON that is not an object, such as [1], is refused as well. The status serves only
    // the message, so an error object sent with HTTP 401 is returned to the caller, who must look
    // for its "error" member.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw platform::Error(
            QStringLiteral("Resposta inválida do servidor de aplicação %1 (HTTP %2).")
                .arg(address(host, port))
                .arg(reply.status));
    return document.object();
}

} // namespace erpclient
