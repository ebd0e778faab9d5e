/*
 * Seeds a SQLite file over a short-lived connection, then starts a server on it and takes a
 * session token for ADMIN. The other methods pass through to that server or give values fixed at
 * construction.
 */
#include "TestServer.h"

#include "appserver/AppServer.h"
#include "appserver/DatabaseUrl.h"
#include "appserver/DemoSeed.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>

namespace appserver::testing {
namespace {

// tests need no strong hashes; a quick one keeps the start well under a second
constexpr int testIterations = 1000;

} // namespace

struct TestServer::Impl {
    QTemporaryDir folder;
    // Members are built in this order: the path needs the folder, and destruction in reverse ends
    // the server before its file goes.
    QString path = folder.filePath(QStringLiteral("erp.sqlite"));
    QString password = QUuid::createUuid().toString(QUuid::Id128);
    std::unique_ptr<AppServer> server;
    QString adminToken;
};

TestServer::TestServer() : impl_(std::make_unique<Impl>())
{
    const QString connection =
        QStringLiteral("test-seed-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // The inner block ends the handle before the connection is removed, as Qt requires.
        QSqlDatabase db = DatabaseUrl::parse(databaseUrl()).open(connection);
        DemoSeedOptions options;
        options.password = impl_->password;
        options.iterations = testIterations;
        options.withdrawalsOnTheProcessingDate = false;
        seedDemo(db, options);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    AppServerOptions options;
    options.databaseUrl = databaseUrl();
    impl_->server = std::make_unique<AppServer>(options);
    impl_->server->start();
    impl_->adminToken = impl_->server->addTrustedToken(QStringLiteral("ADMIN"));
}

TestServer::~TestServer()
{
    // Also runs when a test has already called stop() itself.
    stop();
}

int TestServer::port() const
{
    return impl_->server->port();
}
QString TestServer::token() const
{
    return impl_->adminToken;
}
QString TestServer::tokenFor(const QString& operatorCode) const
{
    return impl_->server->addTrustedToken(operatorCode);
}
QString TestServer::password() const
{
    return impl_->password;
}
QString TestServer::databasePath() const
{
    return impl_->path;
}
QString TestServer::databaseUrl() const
{
    return QStringLiteral("sqlite:") + impl_->path;
}
void TestServer::stop()
{
    impl_->server->stop();
}

} // namespace appserver::testing
