#pragma once

#include "erpclient/SqlDialect.h"

#include <QSqlDatabase>
#include <QString>

namespace erpclient {

/// Opens the read-only connection of the client's own SQL to the shared database.
/// Each function raises platform::Error with the driver's text when the database cannot be
/// opened; the connection is registered under the given name.
class SharedDatabase {
public:
    /// A SQLite file opened read-only (QSQLITE_OPEN_READONLY), with NVL registered.
    static QSqlDatabase openSqlite(const QString& file, const QString& connectionName);
    /// A PostgreSQL database whose session only reads (NVL comes with the server's schema).
    /// The address is a URL: postgresql://user:password@host:port/database
    static QSqlDatabase openPostgres(const QString& url, const QString& connectionName);

    static SqlDialect dialect(const QSqlDatabase& database);
};

} // namespace erpclient
