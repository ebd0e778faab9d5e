#include "erpclient/HttpTransport.h"

#include <httplib.h>

namespace erpclient {

namespace {
QString failureText(httplib::Error error)
{
    switch (error) {
    case httplib::Error::Connection:
        return QStringLiteral("conexão recusada ou servidor inacessível");
    case httplib::Error::ConnectionTimeout:
        return QStringLiteral("tempo de conexão esgotado");
    case httplib::Error::Read:
        return QStringLiteral("a conexão foi perdida ou o servidor não respondeu a tempo");
    case httplib::Error::Write:
        return QStringLiteral("a conexão foi perdida durante o envio");
    default:
        return QStringLiteral("falha de comunicação (%1)")
            .arg(QString::fromStdString(httplib::to_string(error)));
    }
}

// A result is false only when no HTTP response was received. A 404 or 500 therefore comes back as
// a normal reply with its status, and judging it is left to the caller.
TransportReply replyOf(const httplib::Result& result)
{
    if (!result)
        throw TransportFailure(failureText(result.error()).toStdString());
    return {result->status, QByteArray::fromStdString(result->body)};
}

// httplib takes a limit as whole seconds plus the remaining microseconds. For 2500 ms, micro is
// 2500000, which gives sec 2 and usec 500000.
template <class Duration> void splitTime(Duration d, time_t& sec, time_t& usec)
{
    const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    sec = time_t(micro / 1000000);
    usec = time_t(micro % 1000000);
}
} // namespace

HttpTransport::HttpTransport(const QString& host, int port, const QString& token,
                             const TransportTimeouts& timeouts)
    // "https://host" asks for TLS; the server's certificate is checked against the system's
    // authorities (SSL_CERT_FILE or SSL_CERT_DIR name others)
    : client_(host.startsWith(QLatin1String("https://"))
                  ? std::make_unique<httplib::Client>(
                        QStringLiteral("%1:%2").arg(host).arg(port).toStdString())
                  : std::make_unique<httplib::Client>(host.toStdString(), port))
{
    client_->enable_server_certificate_verification(true);
    time_t sec = 0, usec = 0;
    splitTime(timeouts.connect, sec, usec);
    client_->set_connection_timeout(sec, usec);
    splitTime(timeouts.read, sec, usec);
    client_->set_read_timeout(sec, usec);
    // Sending shares the read limit: sec and usec still hold the values split from timeouts.read.
    client_->set_write_timeout(sec, usec);
    client_->set_keep_alive(true);
    // a request goes out as headers and body: without this each call waits for a delayed ack
    client_->set_tcp_nodelay(true);
    // The login request is made before any token exists, so it goes out with no authorization
    // header.
    if (!token.isEmpty())
        client_->set_bearer_token_auth(token.toStdString());
}

// Defined here because the header only forward-declares httplib::Client, and unique_ptr needs the
// complete type to delete it.
HttpTransport::~HttpTransport() = default;

TransportReply HttpTransport::get(const QString& path)
{
    return replyOf(client_->Get(path.toStdString()));
}

TransportReply HttpTransport::post(const QString& path, const QByteArray& jsonBody)
{
    // a long answer goes straight into the reply as it arrives, not copied from a whole string
    QByteArray answer;
    httplib::Request request;
    request.method = "POST";
    request.path = path.toStdString();
    request.body = jsonBody.toStdString();
    request.set_header("Content-Type", "application/json");
    request.content_receiver = [&answer](const char* data, size_t length, uint64_t, uint64_t) {
        answer.append(data, qsizetype(length));
        return true;
    };
    const httplib::Result result = client_->send(request);
    if (!result)
        throw TransportFailure(failureText(result.error()).toStdString());
    return {result->status, std::move(answer)};
}

TransportReply HttpTransport::remove(const QString& path)
{
    return replyOf(client_->Delete(path.toStdString()));
}

} // namespace erpclient
