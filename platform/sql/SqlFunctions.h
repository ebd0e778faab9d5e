#pragma once

class QSqlDatabase;

namespace platform::sql {

/// Gives an open connection the SQL functions the suite's queries call but the database lacks:
/// `NVL(a, b)` on SQLite (registered on the connection). PostgreSQL gets `NVL` with the schema,
/// so there this does nothing. Call it on every new connection, read-only ones included.
void registerSqlFunctions(QSqlDatabase& db);

} // namespace platform::sql
