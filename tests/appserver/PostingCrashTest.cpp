/*
 * Kills a helper process in the middle of a posting and checks that its two committed withdrawals
 * are whole, that nothing of the third remains, and that the server can still post. The helper
 * works on the harness's own database, and its standard output tells the test when the last
 * transaction is open.
 */
#include "PostingFixture.h"

#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace appserver::tests {
namespace {

class PostingCrashTest : public testing::TestWithParam<Backend> {};

QString databaseUrlOf(Backend backend, QSqlDatabase& db)
{
    if (backend == Backend::Sqlite)
        return QStringLiteral("sqlite:") + db.databaseName();
    // The helper opens a connection of its own, so the address has to name the schema the harness
    // is using.
    return *postgresAddress() + QStringLiteral("?schema=") +
           firstValue(db, "SELECT current_schema()");
}

TEST_P(PostingCrashTest, AServerKilledInTheMiddleOfAPostingLeavesNothingOfIt)
{
    SKIP_UNAVAILABLE_BACKEND(GetParam());
    ServerHarness server(GetParam());
    const int withdrawals = countRows(server.db(), "RETIPRODACAB");
    const int lines = countRows(server.db(), "ITLANCTOEST");

    QProcess helper;
    helper.start(QStringLiteral(POSTING_CRASH_HELPER),
                 {databaseUrlOf(GetParam(), server.db()), "3"});
    ASSERT_TRUE(helper.waitForStarted());
    QByteArray output;
    // The text is collected because the word may arrive in pieces. Each wait lasts up to 20
    // seconds and also ends when the helper exits.
    while (!output.contains("holding") && helper.waitForReadyRead(20000))
        output += helper.readAllStandardOutput();
    ASSERT_TRUE(output.contains("holding"))
        << output.toStdString() << helper.readAllStandardError().toStdString();
    helper.kill(); // SIGKILL while the third posting's transaction is open
    helper.waitForFinished();

    EXPECT_EQ(countRows(server.db(), "RETIPRODACAB"), withdrawals + 2);
    // each kept withdrawal is whole: one finished-product line and eight components
    EXPECT_EQ(countRows(server.db(), "ITLANCTOEST"), lines + 2 * 9);
    EXPECT_EQ(ledgerMismatches(server.db()), QStringList());
    // and the server goes on posting
    EXPECT_EQ(confirm(server, newWithdrawalArgs(server.db(), WithdrawalDraft{})).codes(),
              QStringList());
    EXPECT_EQ(countRows(server.db(), "RETIPRODACAB"), withdrawals + 3);
}

INSTANTIATE_TEST_SUITE_P(Backends, PostingCrashTest,
                         testing::Values(Backend::Sqlite, Backend::Postgresql),
                         [](const auto& info) { return backendName(info.param); });

} // namespace
} // namespace appserver::tests
