/*
 * Runs a StatementCache on an in-memory SQLite database, borrowing each statement by its SQL text
 * and giving it back by the same text. The checks are that the number and total length of kept
 * statements stay within limits and that a returned statement keeps no bound value. The last test
 * needs no database and checks how fixedBatches cuts up a row count.
 */
#include <QSqlDatabase>
#include <QSqlQuery>
#include <appserver/SqlStatement.h>
#include <appserver/StatementCache.h>
#include <gtest/gtest.h>

using appserver::StatementCache;

namespace {

class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = QSqlDatabase::addDatabase("QSQLITE", "statement-cache-test");
        db.setDatabaseName(":memory:");
        ASSERT_TRUE(db.open());
    }
    void TearDown() override
    {
        // The order matters: the cache's queries and the member handle must be gone before
        // removeDatabase, which otherwise warns that the connection is still in use.
        cache.reset();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("statement-cache-test");
    }
    QSqlDatabase db;
    std::unique_ptr<StatementCache> cache = std::make_unique<StatementCache>();
};

TEST_F(StatementCacheTest, KeepsABoundedNumberAndSizeOfStatements)
{
    for (int count = 1; count <= 1000; ++count) {
        // Each round makes a text not seen before, of varying length: count 7 appends ",7" eight
        // times.
        const QString sql = "SELECT 1 WHERE 1 IN (" + appserver::listPlaceholders(1) +
                            QString(",%1").arg(count).repeated(count % 50 + 1) + ")";
        ASSERT_NE(cache->borrow(db, sql), nullptr) << count;
        cache->giveBack(sql);
        EXPECT_LE(cache->size(), 64);
        EXPECT_LE(cache->textBytes(), 256 * 1024);
    }
    const QString huge = "SELECT 1 WHERE 1 IN (1" + QString(",2").repeated(100000) + ")";
    EXPECT_EQ(cache->borrow(db, huge), nullptr) << "a text too long to keep";
}

TEST_F(StatementCacheTest, AStatementGivenBackHoldsNoValue)
{
    const QString sql = "SELECT length(?)";
    QSqlQuery* query = cache->borrow(db, sql);
    ASSERT_NE(query, nullptr);
    query->bindValue(0, QString(1 << 20, 'x'));
    ASSERT_TRUE(query->exec());
    ASSERT_TRUE(query->next());
    EXPECT_EQ(query->value(0).toInt(), 1 << 20);
    cache->giveBack(sql);
    query = cache->borrow(db, sql);
    EXPECT_TRUE(query->boundValue(0).isNull());
    ASSERT_TRUE(query->exec());
    ASSERT_TRUE(query->next());
    // length(NULL) is NULL, so a null result shows the parameter itself was cleared.
    EXPECT_TRUE(query->value(0).isNull()) << "the database let go of the value too";
    cache->giveBack(sql);
}

TEST(FixedBatches, SplitsARowCountIntoThreeSizes)
{
    // Largest size first: 75 gives 64, then 8 of the remaining 11, then three ones.
    const struct {
        qsizetype count;
        QList<qsizetype> batches;
    } cases[] = {
        {0, {}}, {1, {1}}, {9, {8, 1}}, {75, {64, 8, 1, 1, 1}}, {130, {64, 64, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(appserver::fixedBatches(c.count), c.batches) << c.count;
}

} // namespace
