#include "SqliteStatement.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QUuid>
#include <algorithm>
#include <sqlite3.h>

namespace appserver {
namespace {

QSqlError sqliteError(sqlite3* db, const QString& what, int code)
{
    // the primary code, as QtSql reports it: DatabaseFault tells a busy database by it
    return QSqlError(what, QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                     QString::number(code & 0xff));
}

// as QtSql: a null string, date or time is bound as NULL
bool isNullValue(const QVariant& value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(value.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate*>(value.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(value.constData())->isValid();
    case QMetaType::QUuid:
        return static_cast<const QUuid*>(value.constData())->isNull();
    default:
        return false;
    }
}

void bindText(sqlite3_stmt* statement, int parameter, const QString& text)
{
    sqlite3_bind_text16(statement, parameter, text.utf16(), int(text.size() * sizeof(QChar)),
                        SQLITE_TRANSIENT);
}

} // namespace

sqlite3* sqliteConnection(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QSQLITE"))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

std::unique_ptr<SqliteStatement> SqliteStatement::prepare(sqlite3* db, const QString& sql,
                                                          QSqlError& error)
{
    sqlite3_stmt* statement = nullptr;
    const void* tail = nullptr;
    const int status = sqlite3_prepare16_v3(db, sql.utf16(), int(sql.size() * sizeof(QChar)),
                                            SQLITE_PREPARE_PERSISTENT, &statement, &tail);
    if (status != SQLITE_OK) {
        error = sqliteError(db, QStringLiteral("Unable to execute statement"), status);
        sqlite3_finalize(statement);
        return nullptr;
    }
    const qsizetype used = static_cast<const QChar*>(tail) - sql.constData();
    if (!statement || !QStringView(sql).mid(used).trimmed().isEmpty()) {
        error = QSqlError(QStringLiteral("Unable to execute multiple statements at a time"), {},
                          QSqlError::StatementError);
        sqlite3_finalize(statement);
        return nullptr;
    }
    return std::unique_ptr<SqliteStatement>(new SqliteStatement(statement));
}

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

void SqliteStatement::bind(int index, const QVariant& value)
{
    if (index < 0 || size_t(index) >= marks_.size()) {
        misbound_ = true;
        return;
    }
    bindAt(marks_[size_t(index)], value);
}

void SqliteStatement::bindNamed(const QString& name, const QVariant& value)
{
    const int parameter = sqlite3_bind_parameter_index(statement_, name.toUtf8().constData());
    if (parameter > 0)
        bindAt(parameter, value);
}

// each type as QtSql binds it
void SqliteStatement::bindAt(int parameter, const QVariant& value)
{
    bound_[size_t(parameter - 1)] = true;
    if (isNullValue(value)) {
        sqlite3_bind_null(statement_, parameter);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(value.constData());
        sqlite3_bind_blob(statement_, parameter, bytes->constData(), int(bytes->size()),
                          SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        sqlite3_bind_int(statement_, parameter, value.toInt());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(statement_, parameter, value.toDouble());
        return;
    case QMetaType::UInt:
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement_, parameter, value.toLongLong());
        return;
    case QMetaType::QDateTime:
        bindText(statement_, parameter, value.toDateTime().toString(Qt::ISODateWithMs));
        return;
    case QMetaType::QTime:
        bindText(statement_, parameter, value.toTime().toString(u"hh:mm:ss.zzz"));
        return;
    case QMetaType::QString:
        bindText(statement_, parameter, *static_cast<const QString*>(value.constData()));
        return;
    default:
        bindText(statement_, parameter, value.toString());
        return;
    }
}

bool SqliteStatement::exec(QSqlError& error)
{
    sqlite3_reset(statement_);
    pendingRow_ = onRow_ = false;
    if (misbound_ || std::find(bound_.begin(), bound_.end(), false) != bound_.end()) {
        error =
            QSqlError(QStringLiteral("Parameter count mismatch"), {}, QSqlError::StatementError);
        return false;
    }
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW) {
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

bool SqliteStatement::next()
{
    if (pendingRow_) {
        pendingRow_ = false;
        onRow_ = true;
        return true;
    }
    if (onRow_ && sqlite3_step(statement_) == SQLITE_ROW)
        return true;
    if (onRow_)
        sqlite3_reset(statement_);
    onRow_ = false;
    return false;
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
        return QString(static_cast<const QChar*>(sqlite3_column_text16(statement_, column)),
                       sqlite3_column_bytes16(statement_, column) / qsizetype(sizeof(QChar)));
    }
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(statement_);
}

void SqliteStatement::reset()
{
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    std::fill(bound_.begin(), bound_.end(), false);
    misbound_ = pendingRow_ = onRow_ = false;
}

} // namespace appserver
