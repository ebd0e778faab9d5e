#pragma once

#include <QString>

namespace appserver {

struct AppServerOptions {
    QString databaseUrl;                          ///< `sqlite:PATH` or `postgresql://…` (DatabaseUrl)
    QString host = QStringLiteral("127.0.0.1");   ///< loopback unless asked otherwise
    int port = 0;                                 ///< 0 picks a free port
    int threads = 8;                              ///< request workers, one connection each
    int sessionIdleMinutes = 30;                  ///< a token unused this long expires
    qint64 maxBodyBytes = 16 * 1024 * 1024;       ///< larger requests get 413
};

} // namespace appserver
