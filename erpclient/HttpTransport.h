#pragma once

#include "erpclient/ServerTransport.h"

#include <memory>

namespace httplib {
class Client;
}

namespace erpclient {

/// Requests over HTTP with the session's bearer token; bounded connect and read times.
/// A host written "https://name" is reached over TLS.
class HttpTransport : public ServerTransport {
public:
    HttpTransport(const QString& host, int port, const QString& token,
                  const TransportTimeouts& timeouts);
    ~HttpTransport() override;

    TransportReply get(const QString& path) override;
    TransportReply post(const QString& path, const QByteArray& jsonBody) override;
    TransportReply remove(const QString& path) override;

private:
    std::unique_ptr<httplib::Client> client_;
};

} // namespace erpclient
