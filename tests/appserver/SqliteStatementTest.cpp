/*
 * Checks SqliteStatement on an in-memory SQLite database, in one test by running the same SQL
 * through QSqlQuery and comparing the results. The fixture opens a connection for each test, and
 * its helper prepares statements on it. A statement is then bound, run with exec() and stepped
 * with next() before its values are read; reset() readies it for another round. The statements are
 * locals of the tests, so they are destroyed before TearDown closes the connection they use.
 */
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <appserver/SqliteStatement.h>
#include <gtest/gtest.h>

using appserver::SqliteStatement;

namespace {

class SqliteStatementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = QSqlDatabase::addDatabase("QSQLITE", "sqlite-statement-test");
        // An in-memory database lives and dies with its connection, so each test starts without
        // tables.
        db.setDatabaseName(":memory:");
        ASSERT_TRUE(db.open());
    }
    void TearDown() override
    {
        db.close();
        // The member handle must be let go before removeDatabase(), which warns about a connection
        // still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("sqlite-statement-test");
    }

    // EXPECT is used because ASSERT cannot return from a function with a result. A failed prepare
    // is reported, and the caller still receives null.
    std::unique_ptr<SqliteStatement> prepare(const QString& sql)
    {
        QSqlError error;
        auto statement = SqliteStatement::prepare(appserver::sqliteConnection(db), sql, error);
        EXPECT_NE(statement, nullptr) << error.text().toStdString();
        return statement;
    }

    QSqlDatabase db;
};

// what QtSql itself binds and reads, value for value and type for type
TEST_F(SqliteStatementTest, BindsAndReadsEachValueAsQtSqlDoes)
{
    // The values sit on edges: null against empty text, trailing spaces, an embedded zero
    // character, an integer beyond 32 bits, years before 1000, after 9999 and below zero, an
    // invalid date, and the largest unsigned 64-bit number, which no signed one can hold.
    const QVariant values[] = {
        QVariant(),
        QVariant(QString()),
        QString(""),
        QStringLiteral("ação  "),
        QVariant(42),
        QVariant(qint64(1) << 40),
        QVariant(7u),
        QVariant(true),
        QVariant(0.1),
        QVariant(-1234.5678),
        QString(256, u'x'),
        QString(257, u'x'),
        QString(300, u'x') + u'ç',
        QStringLiteral("a\0b"),
        QVariant(QDate(2024, 2, 29)),
        QVariant(QDate(999, 1, 5)),
        QVariant(QDate(10000, 1, 1)),
        QVariant(QDate(-44, 3, 15)),
        QVariant(QDate()),
        QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7, 120))),
        QVariant(QTime(8, 30)),
        QVariant(QByteArray("\0b", 2)),
        QVariant(QByteArray()),
        QVariant(qulonglong(18446744073709551615ULL)),
    };
    // The four columns show the value as read back, its storage class, its conversion to a number
    // and its conversion to text. A wrong binding type that hides in one column shows up in
    // another.
    auto statement = prepare("SELECT ?, typeof(?), ? + 0, CAST(? AS TEXT)");
    for (const QVariant& value : values) {
        QSqlQuery query(db);
        ASSERT_TRUE(query.prepare("SELECT ?, typeof(?), ? + 0, CAST(? AS TEXT)"));
        QSqlError error;
        for (int i = 0; i < 4; ++i) {
            // Each question mark is a separate parameter, so the same value is bound four times on
            // both sides.
            query.addBindValue(value);
            statement->bind(i, value);
        }
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        ASSERT_TRUE(statement->exec(error)) << error.text().toStdString();
        ASSERT_TRUE(query.next());
        ASSERT_TRUE(statement->next());
        for (int column = 0; column < 4; ++column) {
            const QVariant expected = query.value(column);
            const QVariant read = statement->value(column);
            // The type is compared on its own because QVariant equality converts between number
            // types, so an int 1 equals a 64-bit 1. Nullness is compared apart for a like reason:
            // a null text equals an empty one.
            EXPECT_EQ(read.metaType(), expected.metaType()) << value.typeName() << column;
            EXPECT_EQ(read, expected) << value.typeName() << column;
            EXPECT_EQ(read.isNull(), expected.isNull()) << value.typeName() << column;
        }
        EXPECT_FALSE(statement->next());
        // The statement is prepared once for the whole list, so it must be reset before the next
        // value is bound.
        statement->reset();
    }
}

TEST_F(SqliteStatementTest, BindsNamedMarksAndPositionalMarksAmongThem)
{
    // Positions count the question marks alone: bind(0) fills the second column and bind(1) the
    // fourth. The name :a is bound once and fills both its places, so the row reads 1, 2, 1, 3.
    auto statement = prepare("SELECT :a, ?, :a, ?");
    statement->bindNamed(":a", 1);
    statement->bind(0, 2);
    statement->bind(1, 3);
    // A name that the text does not contain is passed over, and the run below still succeeds.
    statement->bindNamed(":absent", 4);
    QSqlError error;
    ASSERT_TRUE(statement->exec(error));
    ASSERT_TRUE(statement->next());
    EXPECT_EQ(statement->value(0), QVariant(qint64(1)));
    EXPECT_EQ(statement->value(1), QVariant(qint64(2)));
    EXPECT_EQ(statement->value(2), QVariant(qint64(1)));
    EXPECT_EQ(statement->value(3), QVariant(qint64(3)));
}

TEST_F(SqliteStatementTest, RefusesWhatQtSqlRefuses)
{
    QSqlError error;
    auto unbound = prepare("SELECT ?, ?");
    // SQLite by itself would read the second mark as NULL and run, so this refusal has to come
    // from SqliteStatement.
    unbound->bind(0, 1);
    EXPECT_FALSE(unbound->exec(error)) << "a mark left unbound";
    auto overbound = prepare("SELECT ?");
    overbound->bind(0, 1);
    // The surplus value is not refused at bind(), which returns nothing to check here, but at
    // exec().
    overbound->bind(1, 2);
    EXPECT_FALSE(overbound->exec(error)) << "more values than marks";
    // SQLite compiles only the first statement of a text, so a second one would be dropped
    // silently if prepare() let it through.
    EXPECT_EQ(
        SqliteStatement::prepare(appserver::sqliteConnection(db), "SELECT 1; SELECT 2", error),
        nullptr);
    EXPECT_EQ(SqliteStatement::prepare(appserver::sqliteConnection(db), "SELEC 1", error), nullptr);
    // 1 is SQLITE_ERROR, the general code that SQLite gives for a syntax error.
    EXPECT_EQ(error.nativeErrorCode(), "1");
}

TEST_F(SqliteStatementTest, ReportsAFailedRunWithSqlitesPrimaryCode)
{
    QSqlQuery(db).exec("CREATE TABLE T (K INTEGER PRIMARY KEY)");
    QSqlQuery(db).exec("INSERT INTO T VALUES (1)");
    auto insert = prepare("INSERT INTO T VALUES (?)");
    insert->bind(0, 1);
    QSqlError error;
    EXPECT_FALSE(insert->exec(error));
    // SQLite's extended code for a duplicate primary key is 1555, which is 6 * 256 + 19; the error
    // carries only the low byte, 19.
    EXPECT_EQ(error.nativeErrorCode(), "19") << "a constraint";
}

} // namespace

// The lowest integer is written as -9223372036854775807 - 1 because SQLite would read
// 9223372036854775808 as a floating-point number, and abs() would then not overflow.
TEST_F(SqliteStatementTest, AStepThatFailsAfterTheFirstRowIsReportedNotTakenForTheEnd)
{
    // abs() of the lowest integer overflows: the second row cannot be read
    auto read = prepare("SELECT CASE WHEN V = 2 THEN abs(-9223372036854775807 - 1) ELSE V END"
                        " FROM (SELECT 1 AS V UNION ALL SELECT 2)");
    QSqlError error;
    ASSERT_TRUE(read->exec(error));
    ASSERT_TRUE(read->next());
    EXPECT_EQ(read->raw(0).integer, 1);
    // next() returns false both at the end and on a failure, so a reader has to ask failure()
    // before it takes the rows as complete.
    EXPECT_FALSE(read->next());
    ASSERT_TRUE(read->failure().has_value());
    EXPECT_EQ(read->failure()->nativeErrorCode(), "1");
}
