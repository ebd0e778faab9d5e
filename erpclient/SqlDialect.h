#pragma once

#include <QString>

namespace erpclient {

/// Database dialects the client's queries hold texts for.
enum class SqlDialect { General, Oracle, MSSQL, InterBase };

/// Dialect of a Qt SQL driver: QOCI Oracle; QODBC and QTDS SQL Server; QIBASE InterBase;
/// every other (QSQLITE, QPSQL) the general text.
SqlDialect dialectOfDriver(const QString& driverName);

} // namespace erpclient
