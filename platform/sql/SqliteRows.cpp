/*
 * Runs one query straight on SQLite and walks its result row by row. run either declines with
 * nothing before it prepares anything, or prepares the statement, binds the named parameters and
 * hands over a reader that owns it. next must then return true before value is read, and each step
 * ends the life of the bytes seen in the row before. toVariant copies them, so its result outlives
 * the row.
 */
#include "SqliteRows.h"

#include "SqliteBinding.h"

#include <QDate>
#include <QSqlDatabase>
#include <platform/data/Abort.h>
#include <sqlite3.h>

namespace platform::sql {
namespace {

// the types bound here as QtSql binds them; any other sends the query through QtSql
bool bindable(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QDate:
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return true;
    default:
        // A null variant of any other type passes too, since it is bound as plain NULL whatever
        // its type.
        return value.isNull();
    }
}

} // namespace

QVariant SqliteValue::toVariant() const
{
    switch (kind) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        return integer;
    case Kind::Float:
        return real;
    case Kind::Text:
        return QString::fromUtf8(bytes);
    case Kind::Blob:
        return bytes.toByteArray();
    }
    return {};
}

void SqliteRows::Finalize::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

std::optional<SqliteRows> SqliteRows::run(QSqlDatabase& db, const QString& sql,
                                          const QVariantMap& parameters)
{
    sqlite3* handle = sqliteConnection(db);
    if (!handle)
        return std::nullopt;
    for (const QVariant& value : parameters)
        if (!bindable(value))
            return std::nullopt;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) !=
        SQLITE_OK)
        throw platform::Error(QString::fromUtf8(sqlite3_errmsg(handle)));
    // Ownership is taken before binding, so the throw below for an unknown name still finalizes
    // the statement.
    SqliteRows rows(statement);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        // SQLite matches the whole name with its prefix, so the key must be ":branch" and not
        // "branch". Real indexes start at 1; 0 means the query has no such parameter.
        const int index = sqlite3_bind_parameter_index(statement, it.key().toUtf8().constData());
        if (index == 0)
            throw platform::Error(
                QStringLiteral("Parâmetro %1 ausente da consulta.").arg(it.key()));
        bindAsQtSql(statement, index, it.value());
    }
    return rows;
}

int SqliteRows::columnCount() const
{
    return sqlite3_column_count(statement_.get());
}

bool SqliteRows::next()
{
    // The first step is what starts the query, so run-time errors surface here and not in run.
    // Callers stop at the first false: a further step would start the query over.
    const int status = sqlite3_step(statement_.get());
    if (status == SQLITE_ROW)
        return true;
    if (status == SQLITE_DONE)
        return false;
    throw platform::Error(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement_.get()))));
}

// Columns count from 0. NULL matches no case and leaves the value as constructed, with kind Null.
SqliteValue SqliteRows::value(int column) const
{
    sqlite3_stmt* statement = statement_.get();
    SqliteValue value;
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        value.kind = SqliteValue::Kind::Integer;
        value.integer = sqlite3_column_int64(statement, column);
        value.real = double(value.integer);
        break;
    case SQLITE_FLOAT:
        value.kind = SqliteValue::Kind::Float;
        value.real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_TEXT:
        value.kind = SqliteValue::Kind::Text;
        value.bytes =
            QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                           sqlite3_column_bytes(statement, column));
        break;
    case SQLITE_BLOB:
        value.kind = SqliteValue::Kind::Blob;
        value.bytes =
            QByteArrayView(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                           sqlite3_column_bytes(statement, column));
        break;
    default:
        break;
    }
    return value;
}

} // namespace platform::sql
