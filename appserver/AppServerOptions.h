#pragma once

#include <QString>

namespace appserver {

struct AppServerOptions {
    QString databaseUrl; ///< `sqlite:PATH` or `postgresql://…` (DatabaseUrl)
    QString host = QStringLiteral("127.0.0.1"); ///< loopback unless asked otherwise
    int port = 0;                               ///< 0 picks a free port
    /// request workers; a desktop keeps its three connections open, each holding one while open
    int threads = 48;
    int sessionIdleMinutes = 30;            ///< a token unused this long expires
    qint64 maxBodyBytes = 16 * 1024 * 1024; ///< larger requests get 413
    int idempotencyRetentionDays = 7;       ///< answers kept for keyed calls go after this
};

} // namespace appserver
