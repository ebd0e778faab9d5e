#pragma once

#include <QVariant>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace platform::sql {

/// The SQLite connection QtSql holds for db; null on any other driver.
sqlite3* sqliteConnection(const QSqlDatabase& db);

/// Binds value to the statement's parameter (from 1) as QtSql's SQLite driver binds it, so a
/// statement run through SQLite's own interface stores and matches what QtSql would.
void bindAsQtSql(sqlite3_stmt* statement, int parameter, const QVariant& value);

} // namespace platform::sql
