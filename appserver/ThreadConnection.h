#pragma once

#include "DatabaseUrl.h"

#include <QSqlDatabase>

namespace appserver {

class StatementCache;

/// The calling thread's own connection to a database (a connection is used by one thread only).
/// Each owner (a server instance) gets its own; a thread's connections close when it ends.
QSqlDatabase threadConnection(const DatabaseUrl& url, const QString& ownerId);

/// Closes the calling thread's connection of that owner, if it has one.
void releaseThreadConnection(const QString& ownerId);

/// The prepared statements kept for the connection when it is one of the calling thread's
/// connections; nullptr for any other connection.
StatementCache* threadStatementCache(const QSqlDatabase& db);

} // namespace appserver
