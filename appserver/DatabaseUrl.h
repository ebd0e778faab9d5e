#pragma once

#include <QString>

class QSqlDatabase;

namespace appserver {

/// Where the server's database is: `sqlite:PATH` or
/// `postgresql://user@host:port/db[?schema=NAME]`. A PostgreSQL password never travels in the
/// address: libpq takes it from `PGPASSWORD` or the password file.
class DatabaseUrl {
public:
    enum class Kind { Sqlite, Postgresql };

    /// Raises platform::Error naming what is wrong with the text.
    static DatabaseUrl parse(const QString& text);

    Kind kind() const { return kind_; }
    QString sqlitePath() const { return databaseName_; }
    QString schema() const { return schema_; } ///< PostgreSQL schema, empty for the default
    QString text() const { return text_; }

    /// Opens a new connection under the given name, ready for the server's SQL (WAL and busy
    /// timeout on SQLite, search path on PostgreSQL, the suite's SQL functions).
    QSqlDatabase open(const QString& connectionName) const;

private:
    Kind kind_ = Kind::Sqlite;
    QString text_;
    QString databaseName_;
    QString host_;
    int port_ = 5432;
    QString user_;
    QString schema_;
};

} // namespace appserver
