/*
 * Checks that StatementCache keeps a limited set of prepared SQLite statements, found again by
 * their SQL text, and that fixedBatches() splits counts as expected. A statement is borrowed, used
 * and given back under the same text; while it is out it counts as busy. The tests look at the
 * limits, at bindings left behind and at texts that are nearly alike.
 */
#include <QSqlDatabase>
#include <QSqlQuery>
#include <appserver/SqlStatement.h>
#include <appserver/SqliteStatement.h>
#include <appserver/StatementCache.h>
#include <gtest/gtest.h>

using appserver::SqliteStatement;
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
        // The cache goes first because its statements belong to the connection, and they have to
        // be finalised before it closes.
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
    // Each count gives a different text, so 1000 statements pass through room for 64. The repeat
    // count runs from 1 to 50, which varies the lengths: count 2 adds ",2" three times, count 50
    // adds ",50" once.
    for (int count = 1; count <= 1000; ++count) {
        const QString sql = "SELECT 1 WHERE 1 IN (" + appserver::listPlaceholders(1) +
                            QString(",%1").arg(count).repeated(count % 50 + 1) + ")";
        ASSERT_NE(cache->borrowSqlite(appserver::sqliteConnection(db), sql), nullptr) << count;
        cache->giveBack(sql);
        EXPECT_LE(cache->size(), 64);
        EXPECT_LE(cache->textBytes(), 256 * 1024);
    }
    // This text has 200,023 characters. The cache answers null instead of a statement, so a
    // borrower must be ready for null, and nothing is given back afterwards.
    const QString huge = "SELECT 1 WHERE 1 IN (1" + QString(",2").repeated(100000) + ")";
    EXPECT_EQ(cache->borrowSqlite(appserver::sqliteConnection(db), huge), nullptr)
        << "a text too long to keep";
}

TEST_F(StatementCacheTest, AStatementGivenBackHoldsNoValue)
{
    const QString sql = "SELECT length(?)";
    SqliteStatement* statement = cache->borrowSqlite(appserver::sqliteConnection(db), sql);
    ASSERT_NE(statement, nullptr);
    QSqlError error;
    // The bound text has 1,048,576 characters, a value that would be costly to keep in an idle
    // statement.
    statement->bind(0, QString(1 << 20, 'x'));
    ASSERT_TRUE(statement->exec(error));
    ASSERT_TRUE(statement->next());
    EXPECT_EQ(statement->value(0).toInt(), 1 << 20);
    cache->giveBack(sql);
    statement = cache->borrowSqlite(appserver::sqliteConnection(db), sql);
    // A run with an unbound mark is refused, so this failure proves that the long text was
    // cleared. Had it stayed bound, the run would succeed.
    EXPECT_FALSE(statement->exec(error)) << "a run starts with no value bound";
    cache->giveBack(sql);
}

TEST_F(StatementCacheTest, KeepsApartLongTextsThatDifferInTheMiddleAlone)
{
    // Both texts have the same length, the same beginning and the same end; 400 filler characters
    // stand on either side of the one that differs. A key made from length and ends alone would
    // confuse them.
    const auto text = [](char middle) {
        const QString filler(400, u'x');
        return QStringLiteral("SELECT '%1%2%1'").arg(filler, QChar::fromLatin1(middle));
    };
    SqliteStatement* first = cache->borrowSqlite(appserver::sqliteConnection(db), text('1'));
    // The first statement is still out at this point, so a cache that took the texts for one would
    // have nothing to lend.
    SqliteStatement* second = cache->borrowSqlite(appserver::sqliteConnection(db), text('2'));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr) << "the second text is not the first one, busy";
    QSqlError error;
    ASSERT_TRUE(second->exec(error));
    ASSERT_TRUE(second->next());
    EXPECT_EQ(second->value(0).toString().mid(400, 1), "2");
    // The text is built anew here: a statement is given back by equal text, not by the same string
    // object.
    cache->giveBack(text('1'));
    cache->giveBack(text('2'));
    EXPECT_EQ(cache->size(), 2);
}

TEST(FixedBatches, SplitsARowCountIntoThreeSizes)
{
    // The sizes are 64, 8 and 1, largest first: 75 becomes 64 + 8 + 1 + 1 + 1, and 130 becomes 64
    // + 64 + 1 + 1. A count of zero gives no batch at all.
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
