// A branch network's screens read from a streaming-replication standby of the servers' database.
#include "appserver/AppServer.h"
#include "appserver/DatabaseUrl.h"
#include "appserver/DemoSeed.h"
#include "erpclient/SharedDatabase.h"

#include <QSqlQuery>
#include <QUuid>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// the rows a query counts on the standby, once replication has brought them (-1: never)
int replicatedCount(QSqlDatabase& standby, const QString& sql, int atLeast)
{
    // Replication lags behind the primary, so the count is polled for up to ten seconds. The
    // steady clock keeps a change of the system time from stretching or cutting the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int count = -1;
    while (std::chrono::steady_clock::now() < until) {
        QSqlQuery query(standby);
        // The query may fail at first because the tables have not arrived yet; that counts as not
        // ready, not as an error. If time runs out, the last count read is returned even when it
        // is below atLeast.
        if (query.exec(sql) && query.next() && (count = query.value(0).toInt()) >= atLeast)
            return count;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return count;
}

TEST(StandbyReads, TheScreensQueriesReadWhatTheServerWroteOnThePrimary)
{
    const QString primary = qEnvironmentVariable("ERP_TEST_PG");
    const QString standby = qEnvironmentVariable("ERP_TEST_PG_STANDBY");
    if (primary.isEmpty() || standby.isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "ERP_TEST_PG or ERP_TEST_PG_STANDBY is not set under CI";
        GTEST_SKIP() << "no PostgreSQL primary and standby";
    }
    // A random schema name keeps runs that share the database apart.
    const QString schema = "s_" + QUuid::createUuid().toString(QUuid::Id128).left(16);
    appserver::AppServerOptions options;
    options.databaseUrl = primary + "?schema=" + schema;
    QSqlDatabase writer = appserver::DatabaseUrl::parse(options.databaseUrl).open("primary-seed");
    appserver::seedDemo(writer, {"senha-de-teste", 1000});
    {
        appserver::AppServer server(options);
        server.start();
        server.addTrustedToken("ADMIN"); // a row the server writes

        QSqlDatabase screens =
            erpclient::SharedDatabase::openPostgres(standby + "?schema=" + schema, "standby");
        // Waits for at least one row but expects exactly one, the row of the token added above.
        EXPECT_EQ(replicatedCount(screens, "SELECT COUNT(*) FROM SESSAO", 1), 1);
        EXPECT_EQ(replicatedCount(screens, "SELECT COUNT(*) FROM FILIAL", 1),
                  replicatedCount(writer, "SELECT COUNT(*) FROM FILIAL", 1));
        EXPECT_FALSE(QSqlQuery(screens).exec("DELETE FROM SESSAO")) << "a standby only reads";
        screens.close();
    }
    QSqlDatabase::removeDatabase("standby");
    // The server is gone by the end of the block above, so nothing of it still uses the schema
    // when it is dropped.
    QSqlQuery(writer).exec("DROP SCHEMA " + schema + " CASCADE");
    writer.close();
    // Assigning an empty handle releases the last reference, which Qt needs before the connection
    // can be removed by name.
    writer = QSqlDatabase();
    QSqlDatabase::removeDatabase("primary-seed");
}

} // namespace
