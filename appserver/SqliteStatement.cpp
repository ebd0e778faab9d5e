/*
 * Wraps one prepared sqlite3_stmt, which it owns and finalizes, so that it can be bound, run and
 * read repeatedly. Binding records which parameters have a value, and exec refuses to run while
 * one is missing or a bind missed its target. exec already takes the first step, so a row found
 * there waits in `pendingRow_` until next() hands it over, and `onRow_` then guards the column
 * reads. reset() returns the statement to its unbound state for another run.
 */
#include "SqliteStatement.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <algorithm>
#include <sqlite3.h>

namespace appserver {
namespace {

// The message is the connection's latest one, so this must be called before another SQLite call on
// it replaces the text. The mask keeps the low byte: the extended code 517 becomes 5, SQLITE_BUSY.
QSqlError sqliteError(sqlite3* db, const QString& what, int code)
{
    // the primary code, as QtSql reports it: DatabaseFault tells a busy database by it
    return QSqlError(what, QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                     QString::number(code & 0xff));
}

} // namespace

std::unique_ptr<SqliteStatement> SqliteStatement::prepare(sqlite3* db, const QString& sql,
                                                          QSqlError& error)
{
    sqlite3_stmt* statement = nullptr;
    const void* tail = nullptr;
    // The length is in bytes, two per QChar. The persistent flag tells SQLite that the statement
    // will be kept for many runs.
    const int status = sqlite3_prepare16_v3(db, sql.utf16(), int(sql.size() * sizeof(QChar)),
                                            SQLITE_PREPARE_PERSISTENT, &statement, &tail);
    if (status != SQLITE_OK) {
        error = sqliteError(db, QStringLiteral("Unable to execute statement"), status);
        sqlite3_finalize(statement);
        return nullptr;
    }
    const qsizetype used = static_cast<const QChar*>(tail) - sql.constData();
    // SQLite compiles only the first statement and points `tail` behind it. "SELECT 1; SELECT 2"
    // leaves text over and is refused, while a trailing semicolon or blank is accepted. Text with
    // nothing to run compiles to a null statement and is refused too.
    if (!statement || !QStringView(sql).mid(used).trimmed().isEmpty()) {
        error = QSqlError(QStringLiteral("Unable to execute multiple statements at a time"), {},
                          QSqlError::StatementError);
        sqlite3_finalize(statement);
        return nullptr;
    }
    return std::unique_ptr<SqliteStatement>(new SqliteStatement(statement));
}

// Collects the parameters without a name, the plain `?` marks, in order. In "A = :a AND B = ?" the
// named mark is parameter 1, so `marks_` holds just 2 and bind(0, ...) reaches parameter 2.
SqliteStatement::SqliteStatement(sqlite3_stmt* statement) : statement_(statement)
{
    const int parameters = sqlite3_bind_parameter_count(statement);
    bound_.assign(size_t(parameters), false);
    for (int parameter = 1; parameter <= parameters; ++parameter)
        if (!sqlite3_bind_parameter_name(statement, parameter))
            marks_.push_back(parameter);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement_);
}

// A position beyond the marks is not reported here; it sets `misbound_`, and exec then fails until
// reset() clears it.
void SqliteStatement::bind(int index, const QVariant& value)
{
    if (index < 0 || size_t(index) >= marks_.size()) {
        misbound_ = true;
        return;
    }
    bindAt(marks_[size_t(index)], value);
}

// The name includes its colon. A name the text does not contain is ignored.
void SqliteStatement::bindNamed(const QString& name, const QVariant& value)
{
    const int parameter = sqlite3_bind_parameter_index(statement_, name.toUtf8().constData());
    if (parameter > 0)
        bindAt(parameter, value);
}

void SqliteStatement::bindNumbered(int number, const QVariant& value)
{
    if (number < 1 || size_t(number) > bound_.size()) {
        misbound_ = true;
        return;
    }
    bindAt(number, value);
}

// SQLite counts parameters from 1, `bound_` from 0.
void SqliteStatement::bindAt(int parameter, const QVariant& value)
{
    bound_[size_t(parameter - 1)] = true;
    platform::sql::bindAsQtSql(statement_, parameter, value);
}

bool SqliteStatement::exec(QSqlError& error)
{
    // Ends an earlier run but keeps the bound values, so the same values can be run again.
    sqlite3_reset(statement_);
    pendingRow_ = onRow_ = false;
    failure_.reset();
    if (misbound_ || std::find(bound_.begin(), bound_.end(), false) != bound_.end()) {
        error =
            QSqlError(QStringLiteral("Parameter count mismatch"), {}, QSqlError::StatementError);
        return false;
    }
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW) {
        // SQLite cannot step back, so the row already reached is kept for the first next().
        pendingRow_ = true;
        return true;
    }
    if (status == SQLITE_DONE) {
        sqlite3_reset(statement_); // lets go of its locks at once
        return true;
    }
    error =
        sqliteError(sqlite3_db_handle(statement_), QStringLiteral("Unable to fetch row"), status);
    sqlite3_reset(statement_);
    return false;
}

// With two rows, the first call hands over the pending row, the second steps to the next, and the
// third meets the end, resets and returns false. Later calls stop at the `onRow_` test, because
// stepping a reset statement would run it again from the start.
bool SqliteStatement::next()
{
    if (pendingRow_) {
        pendingRow_ = false;
        onRow_ = true;
        return true;
    }
    if (!onRow_)
        return false;
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW)
        return true;
    // Both the end and an error return false; `failure_` is what lets SqlStatement::next tell them
    // apart and throw.
    if (status != SQLITE_DONE)
        failure_ = sqliteError(sqlite3_db_handle(statement_), QStringLiteral("Unable to fetch row"),
                               status);
    sqlite3_reset(statement_);
    onRow_ = false;
    return false;
}

platform::sql::SqliteValue SqliteStatement::raw(int column) const
{
    if (!onRow_ || column < 0 || column >= columnCount())
        return {};
    return platform::sql::sqliteValue(statement_, column);
}

// each value as QtSql reads it; NULL as a null string
QVariant SqliteStatement::value(int column) const
{
    if (!onRow_ || column < 0 || column >= columnCount())
        return {};
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement_, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement_, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement_, column)),
                          sqlite3_column_bytes(statement_, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        // The size is in bytes and the string wants 16-bit units: 10 bytes make a length of 5.
        return QString(static_cast<const QChar*>(sqlite3_column_text16(statement_, column)),
                       sqlite3_column_bytes16(statement_, column) / qsizetype(sizeof(QChar)));
    }
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(statement_);
}

// Goes further than the reset in exec: it also drops the bound values and the binding marks, so a
// reused statement cannot run with a value left from the previous run.
void SqliteStatement::reset()
{
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    std::fill(bound_.begin(), bound_.end(), false);
    misbound_ = pendingRow_ = onRow_ = false;
    failure_.reset();
}

} // namespace appserver
