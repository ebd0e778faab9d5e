/*
 * Checks that a write transaction started while another SQLite connection holds the write lock
 * fails with a DatabaseFault carrying status 503 and a message asking to retry.
 */
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <appserver/DatabaseFault.h>
#include <appserver/WriteTransaction.h>
#include <gtest/gtest.h>

namespace appserver {
namespace {

QSqlDatabase openSqlite(const QString& name, const QString& path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // The wait is one millisecond, so the second writer gives up almost at once instead of sitting
    // out the driver's longer default.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1"));
    EXPECT_TRUE(db.open());
    return db;
}

TEST(DatabaseFaultTest, AWriterThatFindsTheDatabaseLockedIsToldToRetry)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("busy.db"));
    {
        QSqlDatabase holder = openSqlite(QStringLiteral("holder"), path);
        QSqlDatabase writer = openSqlite(QStringLiteral("writer"), path);
        // BEGIN IMMEDIATE takes the write lock right away, without waiting for a first write.
        ASSERT_TRUE(QSqlQuery(holder).exec(QStringLiteral("BEGIN IMMEDIATE")));
        try {
            WriteTransaction transaction(writer);
            ADD_FAILURE() << "the second writer started";
        } catch (const DatabaseFault& fault) {
            EXPECT_EQ(fault.status(), 503);
            EXPECT_EQ(fault.message(),
                      QStringLiteral("Banco de dados ocupado; tente novamente em instantes."));
        }
        QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
    }
    // Qt wants no QSqlDatabase handle of a connection alive when it is removed, which is why both
    // handles live in the block above.
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
}

} // namespace
} // namespace appserver
