/*
 * Turns a database address into its parts and opens Qt SQL connections from them. Parsing accepts
 * an SQLite path or a PostgreSQL URL and raises on anything else, so opening works from fields
 * that were already checked. Opening picks the driver, connects, sets the session up for that
 * engine and registers the SQL functions last, on the open connection.
 */
#include "DatabaseUrl.h"

#include "platform/sql/SqlFunctions.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <platform/data/Abort.h>

namespace appserver {
namespace {

bool isPlainIdentifier(const QString& name)
{
    // One leading character plus up to 62 more gives 63, PostgreSQL's default limit for a name.
    // The check matters because a schema name cannot be bound as a parameter and open() pastes it
    // into its statements.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return identifier.match(name).hasMatch();
}

void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw platform::Error(
            QStringLiteral("Falha ao preparar a conexão: %1").arg(query.lastError().text()));
}

} // namespace

DatabaseUrl DatabaseUrl::parse(const QString& text)
{
    DatabaseUrl url;
    url.text_ = text;
    if (text.startsWith(QLatin1String("sqlite:"))) {
        url.kind_ = Kind::Sqlite;
        // The prefix is 7 characters long, so sqlite:data.db leaves data.db. The path is taken as
        // plain text, without URL decoding.
        url.databaseName_ = text.mid(7);
        if (url.databaseName_.isEmpty())
            throw platform::Error(QStringLiteral("Endereço SQLite sem caminho: %1").arg(text));
        return url;
    }
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid() || (parsed.scheme() != QLatin1String("postgresql") &&
                              parsed.scheme() != QLatin1String("postgres")))
        throw platform::Error(QStringLiteral("Endereço de banco inválido: %1 (use sqlite:CAMINHO "
                                             "ou postgresql://usuario@host:porta/banco)")
                                  .arg(text));
    if (!parsed.password().isEmpty())
        throw platform::Error(
            QStringLiteral("A senha do banco não vai no endereço: use PGPASSWORD."));
    url.kind_ = Kind::Postgresql;
    url.host_ = parsed.host();
    url.port_ = parsed.port(5432);
    url.user_ = parsed.userName();
    // The path of the URL starts with a slash, so /stock becomes stock. With no path the result is
    // empty and is refused below.
    url.databaseName_ = parsed.path().mid(1);
    url.schema_ = QUrlQuery(parsed).queryItemValue(QStringLiteral("schema"));
    if (url.host_.isEmpty() || url.databaseName_.isEmpty())
        throw platform::Error(
            QStringLiteral("Endereço PostgreSQL sem host ou banco: %1").arg(text));
    if (!url.schema_.isEmpty() && !isPlainIdentifier(url.schema_))
        throw platform::Error(QStringLiteral("Nome de esquema inválido: %1").arg(url.schema_));
    return url;
}

QSqlDatabase DatabaseUrl::open(const QString& connectionName) const
{
    const bool sqlite = kind_ == Kind::Sqlite;
    QSqlDatabase db = QSqlDatabase::addDatabase(
        sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), connectionName);
    db.setDatabaseName(databaseName_);
    if (sqlite) {
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db.setHostName(host_);
        db.setPort(port_);
        db.setUserName(user_);
    }
    if (!db.open()) {
        const QString reason = db.lastError().text();
        // Qt wants no live handle on a connection when it is removed, so db is replaced by an
        // empty one first. The error text has to be read before that, since it goes away with the
        // handle.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw platform::Error(
            QStringLiteral("Não foi possível abrir o banco %1: %2").arg(text_, reason));
    }
    if (sqlite) {
        exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        // a posting the clerk saw confirmed survives a power cut
        exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
        // statement journals of multi-row writes stay in memory instead of a file made and
        // removed for each one
        exec(db, QStringLiteral("PRAGMA temp_store=MEMORY"));
    } else {
        exec(db, QStringLiteral("SET client_min_messages TO WARNING"));
        if (!schema_.isEmpty()) {
            // the name was checked to be a plain identifier: it cannot change the statement
            exec(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema_));
            exec(db, QStringLiteral("SET search_path TO %1").arg(schema_));
        }
    }
    platform::sql::registerSqlFunctions(db);
    return db;
}

} // namespace appserver
