#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace erpclient {

/// Bounds of one exchange with the application server.
struct TransportTimeouts {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds read{60000};
};

struct TransportReply {
    int status = 0;
    QByteArray body;
};

/// Raised by a transport when no answer came: refused, lost, or out of time.
/// The text says why, in Portuguese, without the address (the caller adds it).
class TransportFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What a connection sends its requests through. The seam where tests inject lost connections
/// and server faults; the default is HTTP.
class ServerTransport {
public:
    virtual ~ServerTransport() = default;
    virtual TransportReply get(const QString& path) = 0;
    virtual TransportReply post(const QString& path, const QByteArray& jsonBody) = 0;
    /// DELETE; a transport that carries only calls cannot.
    virtual TransportReply remove(const QString&)
    {
        throw TransportFailure("pedido não suportado por este transporte");
    }
};

using TransportFactory = std::function<std::unique_ptr<ServerTransport>(
    const QString& host, int port, const QString& token, const TransportTimeouts& timeouts)>;

/// Replaces how every connection made from now on reaches the server (empty: HTTP).
void setTransportFactory(TransportFactory factory);
std::unique_ptr<ServerTransport> makeTransport(const QString& host, int port, const QString& token,
                                               const TransportTimeouts& timeouts);

/// Sends one request; no answer raises platform::Error naming the server.
TransportReply request(ServerTransport& transport, const QString& host, int port,
                       const QString& path, const QByteArray* postBody);
/// The JSON object answered, whatever the HTTP status; an answer that is no JSON object raises
/// platform::Error naming the server.
QJsonObject replyJson(const TransportReply& reply, const QString& host, int port);
/// Both of the above.
QJsonObject requestJson(ServerTransport& transport, const QString& host, int port,
                        const QString& path, const QByteArray* postBody);

} // namespace erpclient
