#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QSqlDatabase;
struct sqlite3_stmt;

namespace platform::sql {

/// A column value as SQLite holds it; its bytes last until the next row.
struct SqliteValue {
    enum class Kind { Null, Integer, Float, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;      ///< of a float, or an integer as a double
    QByteArrayView bytes; ///< a text in UTF-8, or a blob

    QVariant toVariant() const; ///< the value QtSql would read
};

/// A query run on a SQLite connection through SQLite's own interface, its rows read without a
/// QVariant made for every value: for long lists, where that cost leads.
class SqliteRows {
public:
    /// Nothing when the connection is not SQLite's or a parameter (by name, ":branch") is not a
    /// text, a number or a date: the caller then runs the query through QtSql.
    static std::optional<SqliteRows> run(QSqlDatabase& db, const QString& sql,
                                         const QVariantMap& parameters);

    int columnCount() const;
    bool next(); ///< false after the last row; a failure throws platform::Error
    SqliteValue value(int column) const;

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    explicit SqliteRows(sqlite3_stmt* statement) : statement_(statement) {}

    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

} // namespace platform::sql
