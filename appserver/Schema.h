#pragma once

class QSqlDatabase;

namespace appserver {

/// Creates the server's tables or brings an older database up to the current version,
/// in one transaction. Safe to call on every start; several servers may race on it.
void migrateSchema(QSqlDatabase& db);

/// The version a database is at; 0 when it has no schema yet.
int schemaVersion(QSqlDatabase& db);

/// The version this build creates.
int currentSchemaVersion();

} // namespace appserver
