#pragma once

#include <QString>

namespace appserver {

struct AppServerOptions {
    QString databaseUrl; ///< `sqlite:PATH` or `postgresql://…` (DatabaseUrl)
    QString host = QStringLiteral("127.0.0.1"); ///< loopback unless asked otherwise
    int port = 0;                               ///< 0 picks a free port
    /// threads running requests; a connection waiting for its bytes holds none
    int threads = 48;
    int connectionsPerAddress = 64;    ///< open connections from one client address
    int connections = 1000;            ///< open connections in all
    int idleSeconds = 30;              ///< a connection silent this long is closed
    qint64 maxHeaderBytes = 64 * 1024; ///< a request's line and headers; larger ones get 431
    QString tlsCertificateFile;        ///< PEM; with the key, the server speaks only TLS
    QString tlsKeyFile;                ///< PEM
    /// an address outside loopback without TLS is refused unless this is set
    bool insecure = false;
    int sessionIdleMinutes = 30;  ///< a token unused this long expires
    int sessionsPerOperator = 16; ///< a new login beyond this ends the least recently used
    qint64 maxBodyBytes = 16 * 1024 * 1024; ///< larger requests get 413
    int idempotencyRetentionDays = 7;       ///< answers kept for keyed calls go after this
    int maxPostingLines = 1000;             ///< item lines of one posting; more are refused
};

} // namespace appserver
