/*
 * Prepares a SQLite file in the data folder and serves it from this process. The constructor works
 * in a fixed order: make the folder, seed the database if it holds no branches, then start the
 * server on the same file. A failed step leaves the constructor by exception, so a constructed
 * object has a started server.
 */
#include "host/EmbeddedServer.h"

#include "appserver/AppServer.h"
#include "appserver/DatabaseUrl.h"
#include "appserver/DemoSeed.h"
#include "platform/data/Abort.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>

namespace host {

namespace {

const QString seedConnection = QStringLiteral("erp-desktop-seed");

// The demo operators get a password nobody knows: the embedded desktop never asks for one.
QString unknownPassword()
{
    // Four 64-bit numbers from the system generator in base 36, each up to 13 digits, so at most
    // 52 characters.
    QString password;
    for (int i = 0; i < 4; ++i)
        password += QString::number(QRandomGenerator::system()->generate64(), 36);
    return password;
}

bool hasBranches(QSqlDatabase& db)
{
    // A query that fails, for instance because the table does not exist, counts as no branches and
    // so leads to seeding.
    QSqlQuery query(db);
    return query.exec(QStringLiteral("SELECT COUNT(*) FROM FILIAL")) && query.next() &&
           query.value(0).toInt() > 0;
}

} // namespace

EmbeddedServer::EmbeddedServer(const QString& dataDir, int port)
{
    if (!QDir().mkpath(dataDir))
        throw platform::Error(
            QStringLiteral("Não foi possível criar a pasta de dados %1.").arg(dataDir));
    databaseFile_ = QDir(dataDir).filePath(QStringLiteral("retirada.sqlite"));
    seedWhenNew();
    appserver::AppServerOptions options;
    options.databaseUrl = QStringLiteral("sqlite:") + databaseFile_;
    options.port = port;
    options.threads = 4;
    server_ = std::make_unique<appserver::AppServer>(options);
    try {
        server_->start();
    } catch (const platform::Error& error) {
        throw platform::Error(
            QStringLiteral("Não foi possível iniciar o servidor embutido na porta %1: %2")
                .arg(port)
                .arg(error.message()));
    }
}

EmbeddedServer::~EmbeddedServer() = default;

QString EmbeddedServer::defaultDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void EmbeddedServer::seedWhenNew()
{
    try {
        {
            // The inner block ends the handle's life before removeDatabase, which needs a
            // connection no longer in use; on an exception, unwinding does the same before the
            // handler runs.
            QSqlDatabase db =
                appserver::DatabaseUrl::parse(QStringLiteral("sqlite:") + databaseFile_)
                    .open(seedConnection);
            if (!hasBranches(db))
                appserver::seedDemo(db, {unknownPassword()});
            db.close();
        }
        QSqlDatabase::removeDatabase(seedConnection);
    } catch (const platform::Error& error) {
        QSqlDatabase::removeDatabase(seedConnection);
        throw platform::Error(QStringLiteral("Não foi possível abrir o banco de dados %1: %2")
                                  .arg(databaseFile_, error.message()));
    }
}

QString EmbeddedServer::host() const
{
    return QStringLiteral("127.0.0.1");
}

// The port the server reports, which matters when 0 was asked for.
int EmbeddedServer::port() const
{
    return server_->port();
}

QString EmbeddedServer::trustedToken(const QString& operatorCode) const
{
    return server_->addTrustedToken(operatorCode);
}

} // namespace host
