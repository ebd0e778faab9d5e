// What a stopped server leaves of a back-dated posting's later rows is recomputed when it starts
// again on the same database, with no posting to wake it.
#include "PostingFixture.h"

#include <appserver/SqlStatement.h>
#include <appserver/StockLedger.h>
#include <appserver/StockPosition.h>
#include <appserver/WriteTransaction.h>
#include <gtest/gtest.h>
#include <thread>

namespace appserver::tests {
namespace {

class StockRevaluatorTest : public testing::TestWithParam<Backend> {};

// storedRows() filters by the product alone, so this product must have no rows at any other
// position.
const StockKey position{"0002", "RV1", " ", " ", " ", " "};
const QDate firstDay(2020, 1, 1);
constexpr int laterDays = 80; // more than a posting's answer waits for

PostingRecord entryOf(const QDate& day, double quantity, double value)
{
    return {{"CDFILIMOVI", position.branch},
            {"CDPRODMOVI", position.stockProduct},
            {"CDALMOXARIFE", position.warehouse},
            {"CDLOCALESTOQ", position.location},
            {"NRLOTEESTQ", position.lot},
            {"NRSUBLOTE", position.subLot},
            {"DTLANCMOVI", day},
            {"QTLANCTOEST", quantity},
            {"VRTOTLANCTO", value}};
}

// a posting committed, its later rows not yet recomputed
void post(QSqlDatabase& db, const QList<PostingRecord>& lines)
{
    // The lines are collected first; plan() and write() then run in one transaction. This goes
    // straight to the database and not through the server, so it also works while the server is
    // stopped.
    StockLedger ledger;
    for (const PostingRecord& line : lines)
        ledger.add(line, /*entry=*/true, +1);
    WriteTransaction transaction(db);
    ledger.plan(db);
    ledger.write(db);
    transaction.commit();
}

QMap<QDate, StockBalance> storedRows(QSqlDatabase& db)
{
    SqlStatement rows(db, QStringLiteral("SELECT DTSALDO, QTSALDO, VRCUSTOMEDIO, VRCUSTOBRUT"
                                         " FROM SALDOESTOQUE WHERE CDPRODESTO = ?"));
    rows.add(position.stockProduct);
    rows.exec();
    // The map is ordered by date, so last() is the balance of the latest day.
    QMap<QDate, StockBalance> stored;
    while (rows.next())
        stored.insert(
            databaseDate(rows.value(0)),
            {rows.value(1).toDouble(), rows.value(2).toDouble(), rows.value(3).toDouble()});
    return stored;
}

TEST_P(StockRevaluatorTest, AServerStartedOnPendingRowsRecomputesThem)
{
    SKIP_UNAVAILABLE_BACKEND(GetParam());
    ServerHarness server(GetParam());
    QSqlDatabase& db = server.db();
    QList<PostingRecord> history;
    // Days 1 to 80 each receive a quantity of 1, with values from 11 to 90. firstDay itself stays
    // free for the back-dated posting.
    for (int d = 1; d <= laterDays; ++d)
        history << entryOf(firstDay.addDays(d), 1, 10 + d);
    post(db, history);

    // The server has to be down before the back-dated posting, or it could recompute the later
    // rows itself before the test looks.
    server.stopServer();
    post(db, {entryOf(firstDay, 5, 100)});
    ASSERT_EQ(countRows(db, "SALDOPENDENTE"), 1);
    // The expected balances are taken while the stored rows are still behind. StockPosition must
    // therefore answer correctly without them, and the rows are later held against these answers.
    QMap<QDate, StockBalance> answered;
    for (int d = 0; d <= laterDays; ++d)
        answered.insert(firstDay.addDays(d),
                        StockPosition::balanceOn(db, position, firstDay.addDays(d)));
    // This guards the test itself: were the stored rows already up to date, the restart would have
    // nothing to prove.
    ASSERT_NE(storedRows(db).last().quantity, answered.last().quantity) << "nothing stale";

    server.startServer();
    // startServer() may return before the rows are done, so the test polls for up to 200 * 50 ms,
    // about 10 seconds, and the assertion after the loop decides.
    for (int wait = 0; wait < 200 && countRows(db, "SALDOPENDENTE") > 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(countRows(db, "SALDOPENDENTE"), 0);
    const QMap<QDate, StockBalance> stored = storedRows(db);
    // Comparing the days first catches a row that the recomputation lost or added, which the loop
    // over the expected days could miss.
    ASSERT_EQ(stored.keys(), answered.keys());
    for (auto it = answered.cbegin(); it != answered.cend(); ++it) {
        SCOPED_TRACE(it.key().toString().toStdString());
        EXPECT_DOUBLE_EQ(stored[it.key()].quantity, it.value().quantity);
        EXPECT_DOUBLE_EQ(stored[it.key()].unitCost, it.value().unitCost);
        EXPECT_DOUBLE_EQ(stored[it.key()].grossUnitCost, it.value().grossUnitCost);
    }
    // The total is worked out by hand, 80 * 1 + 5 = 85, so an error shared by the stored rows and
    // StockPosition would still show.
    EXPECT_DOUBLE_EQ(stored.last().quantity, laterDays + 5);
}

INSTANTIATE_TEST_SUITE_P(Backends, StockRevaluatorTest,
                         testing::Values(Backend::Sqlite, Backend::Postgresql),
                         [](const auto& info) { return backendName(info.param); });

} // namespace
} // namespace appserver::tests
