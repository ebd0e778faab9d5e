/*
 * Opens the shared database for reading, on SQLite or PostgreSQL, under a Qt connection name
 * chosen by the caller. Each open function registers the connection, sets its options and then
 * opens it, with a failure raised as platform::Error. Code elsewhere can fetch the same connection
 * again by name, as Session::database does.
 */
#include "erpclient/SharedDatabase.h"

#include "platform/data/Abort.h"
#include "platform/sql/SqlFunctions.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

namespace erpclient {

namespace {
QSqlDatabase opened(QSqlDatabase db, const QString& what)
{
    // The reason is read straight after the failed open, and the caller supplies the name to show,
    // so the text contains only what it passes.
    if (!db.open()) {
        const QString reason = db.lastError().text();
        throw platform::Error(
            QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(what, reason));
    }
    return db;
}
} // namespace

QSqlDatabase SharedDatabase::openSqlite(const QString& file, const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    // The returned copy can be dropped: QSqlDatabase copies refer to the same connection, so db is
    // open too. The SQL functions are registered afterwards because they need an open connection.
    opened(db, file);
    platform::sql::registerSqlFunctions(db);
    return db;
}

QSqlDatabase SharedDatabase::openPostgres(const QString& url, const QString& connectionName)
{
    const QUrl address(url);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(address.host());
    // 5432 applies only when the address gives no port.
    db.setPort(address.port(5432));
    // The path starts with a slash, so "/erp" becomes the database name "erp".
    db.setDatabaseName(address.path().mid(1));
    db.setUserName(address.userName());
    db.setPassword(address.password());
    // every transaction of this session refuses writes
    QString options = QStringLiteral("-c default_transaction_read_only=on");
    const QString schema = QUrlQuery(address).queryItemValue(QStringLiteral("schema"));
    if (!schema.isEmpty()) {
        // a schema name only ever names a schema: it must not add options of its own
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!identifier.match(schema).hasMatch())
            throw platform::Error(
                QStringLiteral("Esquema inválido no endereço do banco de dados: %1").arg(schema));
        options += QStringLiteral(" -c search_path=") + schema;
    }
    // Options must be set before opening to take effect. With schema=erp the text is options='-c
    // default_transaction_read_only=on -c search_path=erp'; without a schema the server's own
    // search path stays.
    db.setConnectOptions(QStringLiteral("options='%1'").arg(options));
    // The address may hold a password, so the form used in the error message leaves it out.
    const QString shown = address.toDisplayString(QUrl::RemovePassword);
    opened(db, shown);
    return db;
}

// The driver name set at opening, QSQLITE or QPSQL, decides the dialect, so no separate setting
// has to be kept in step.
SqlDialect SharedDatabase::dialect(const QSqlDatabase& database)
{
    return dialectOfDriver(database.driverName());
}

} // namespace erpclient
