#pragma once

#include "DatabaseUrl.h"

#include <QSqlDatabase>

namespace appserver {

/// The calling thread's own connection to a database (a connection is used by one thread only).
/// Each owner (a server instance) gets its own; a thread's connections close when it ends.
QSqlDatabase threadConnection(const DatabaseUrl& url, const QString& ownerId);

/// Closes the calling thread's connection of that owner, if it has one.
void releaseThreadConnection(const QString& ownerId);

} // namespace appserver
