#pragma once

#include <QByteArrayView>
#include <QVariant>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace platform::sql {

/// A column value as SQLite holds it; its bytes last until the next row.
struct SqliteValue {
    enum class Kind { Null, Integer, Float, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;      ///< of a float, or an integer as a double
    QByteArrayView bytes; ///< a text in UTF-8, or a blob
};

/// The column's value on the statement's current row, without a QVariant made for it.
SqliteValue sqliteValue(sqlite3_stmt* statement, int column);

/// The SQLite connection QtSql holds for db; null on any other driver.
sqlite3* sqliteConnection(const QSqlDatabase& db);

/// Binds value to the statement's parameter (from 1) as QtSql's SQLite driver binds it, so a
/// statement run through SQLite's own interface stores and matches what QtSql would.
void bindAsQtSql(sqlite3_stmt* statement, int parameter, const QVariant& value);

} // namespace platform::sql
