#pragma once

#include "AppServerOptions.h"

#include <QString>
#include <memory>

namespace appserver {

/// The application server: HTTP/JSON transport over the remote data modules
/// "Est59000.rdmRetProdAcab" and "Est00000.rdmEstoque" (PROTOCOL.md). Usable in-process:
/// construct, start(), talk to port(), stop() (also on destruction).
class AppServer {
public:
    explicit AppServer(AppServerOptions options);
    ~AppServer();
    AppServer(const AppServer&) = delete;
    AppServer& operator=(const AppServer&) = delete;

    /// Creates or migrates the schema, binds and starts serving in the background.
    /// Raises platform::Error when the database cannot be opened or the address not bound.
    void start();
    int port() const;
    void stop();

    /// A session token for an operator of the embedding process, made without a password.
    /// Raises platform::Error for an unknown operator.
    QString addTrustedToken(const QString& operatorCode);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace appserver
