#pragma once

#include <QSqlError>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <platform/sql/SqliteBinding.h>
#include <vector>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace appserver {

using platform::sql::sqliteConnection;

/// A statement prepared on a SQLite connection through SQLite's own interface, binding and
/// reading the values QtSql would: QtSql's per-value bookkeeping (named marks, a record of
/// fields per row) cost more than running a posting's short statements.
class SqliteStatement {
public:
    /// Nothing when the text does not prepare, `error` then saying why.
    static std::unique_ptr<SqliteStatement> prepare(sqlite3* db, const QString& sql,
                                                    QSqlError& error);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    /// Binds the `index`-th `?` of the text (from 0).
    void bind(int index, const QVariant& value);
    /// Binds a named mark (":name"); a name the text lacks binds nothing.
    void bindNamed(const QString& name, const QVariant& value);
    /// Binds a numbered mark (`?5` is 5), which the text may name more than once.
    void bindNumbered(int number, const QVariant& value);
    /// Runs up to the first row; false, with `error`, when it fails or a mark is left unbound.
    bool exec(QSqlError& error);
    /// False after the last row, or when the step failed (`failure` then says why).
    bool next();
    QVariant value(int column) const;
    /// The value as SQLite holds it, for long lists: no QVariant made.
    platform::sql::SqliteValue raw(int column) const;
    /// Why the last step failed, if it did.
    const std::optional<QSqlError>& failure() const { return failure_; }
    int columnCount() const;
    /// Ends the run and lets go of the bound values, ready for the next run.
    void reset();

private:
    explicit SqliteStatement(sqlite3_stmt* statement);
    void bindAt(int parameter, const QVariant& value);

    sqlite3_stmt* statement_;
    std::vector<int> marks_; ///< parameter number of each `?`, in order
    std::vector<bool> bound_;
    bool misbound_ = false;
    bool pendingRow_ = false;
    bool onRow_ = false;
    std::optional<QSqlError> failure_;
};

} // namespace appserver
