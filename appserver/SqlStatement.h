#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class QJsonArray;
class QJsonValue;
class QSqlDatabase;
class QSqlQuery;

namespace appserver {

class SqliteStatement;
class StatementCache;

/// One run of a statement. On a server thread's connection the statement stays prepared for
/// the next run (StatementCache); on any other it is prepared for this run only. The run ends
/// with this object and resets the statement, so no read stays open. On SQLite it runs through
/// SQLite's own interface (SqliteStatement), with the values QtSql would bind and read.
class SqlStatement {
public:
    /// Prepares the text; raises DatabaseFault when it does not prepare.
    SqlStatement(QSqlDatabase& db, const QString& sql);
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&&) = delete;
    ~SqlStatement();

    /// Binds the next `?` of the text; a run starts with none bound. Cheaper than
    /// QSqlQuery::addBindValue, which formats a name for each value: the marks were named when
    /// the text was prepared.
    void add(const QVariant& value);
    /// Binds a named mark (":name").
    void bind(const QString& name, const QVariant& value);
    /// Binds a numbered mark (`?5`), on SQLite only: one value for every place the text names it.
    void bindNumbered(int number, const QVariant& value);
    /// Binds the next `?` to rows as one JSON text (see `jsonRowsSelect`): a
    /// statement over any number of rows keeps one text, so it is prepared and planned once
    /// per connection, and binds one value instead of one per cell.
    void addRows(const QJsonArray& rows);
    /// Raises DatabaseFault, logged with `failure` (or the statement) as its context.
    void exec(const QString& failure = {});
    /// Runs it; false when the database refused it (a key already held, say).
    bool tryExec();
    bool next();
    QVariant value(int index) const;
    int columnCount() const;
    /// The statement on SQLite's own interface, for reading long lists; null on other drivers.
    const SqliteStatement* sqlite() const { return sqlite_; }

private:
    QString sql_;
    StatementCache* cache_ = nullptr;
    std::unique_ptr<QSqlQuery> owned_;
    QSqlQuery* query_ = nullptr;
    std::unique_ptr<SqliteStatement> ownedSqlite_;
    SqliteStatement* sqlite_ = nullptr;
    int nextMark_ = 0;
};

/// Rows as the JSON text `addRows` binds, for statements bound from a list of values.
QString jsonText(const QJsonArray& rows);
/// A cell of such a row as the driver would bind the value: a null text or date is NULL, a date
/// its ISO text.
QJsonValue jsonRowValue(const QVariant& value);

/// On PostgreSQL, a SELECT of the rows bound to its one mark by `addRows`, each row an array of
/// the columns given as "NAME TYPE", in order.
QString jsonRowsSelect(const QStringList& columns);

/// Whether the connection is PostgreSQL's (else SQLite's).
bool isPostgresql(const QSqlDatabase& db);

/// The text with each `?` mark outside quotes named `:m0`, `:m1`, ... in order, as prepared.
QString withNamedMarks(const QString& sql);

/// Prepares (or reuses) and runs a statement with named parameters; raises DatabaseFault.
SqlStatement runQuery(QSqlDatabase& db, const QString& sql, const QVariantMap& parameters);

/// Rows per statement for `count` rows, largest first, in the fixed sizes 64, 8 and 1: a text
/// written for a number of rows then has three forms, not one per count.
QList<qsizetype> fixedBatches(qsizetype count);

/// "?,?,?" for an IN list of `count` values, rounded up to a power of two so that lists of
/// similar length share one prepared statement; bind them with `bindList`.
QString listPlaceholders(qsizetype count);
/// Binds the values in order, the last one again up to the length `listPlaceholders` gave.
void bindList(SqlStatement& statement, const QStringList& values);

} // namespace appserver
