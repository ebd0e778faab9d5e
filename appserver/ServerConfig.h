#pragma once

#include <QString>

namespace appserver {

/// The server's configuration file, as the packaged service reads it: INI lines
/// `database=URL`, `listen=HOST:PORT`, `tls-cert=PEM` and `tls-key=PEM`, `#` or `;` for comments. A
/// value the file leaves out is empty; the command line wins over the file.
struct ServerConfig {
    QString databaseUrl;
    QString listen;
    QString tlsCertificateFile;
    QString tlsKeyFile;

    /// Raises platform::Error with one sentence when the file is missing or unreadable or
    /// holds a key it should not, so a misspelt setting is not silently ignored.
    static ServerConfig read(const QString& path);
};

} // namespace appserver
