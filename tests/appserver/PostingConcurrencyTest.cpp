/*
 * Posts withdrawals from many threads at once and then judges the database as a whole: the numbers
 * handed out must be distinct, the header rows must have grown by exactly the accepted postings,
 * and the balances must agree with the ledger lines. The first test aims all clients at one
 * server, the second splits them between two servers sharing a database. The threads gather their
 * results under a mutex, and the checks read them only after the joins.
 */
#include "PostingFixture.h"

#include <QSet>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace appserver::tests {
namespace {

class PostingConcurrencyTest : public testing::TestWithParam<Backend> {};

TEST_P(PostingConcurrencyTest, ManyClientsInOneBranchGetDistinctNumbersAndAConsistentLedger)
{
    SKIP_UNAVAILABLE_BACKEND(GetParam());
    ServerHarness server(GetParam());
    WithdrawalDraft draft;
    draft.branch = "0002";
    draft.finished = "000035";
    // A blank place matches what componentPlace gives the component lines of this branch.
    draft.warehouse = draft.location = draft.lot = draft.subLot = " ";
    draft.acceptIrregular = true; // 800 kits use up the screws: Campinas allows negative stock
    // One list serves all postings, because its number argument is empty and the server gives each
    // withdrawal its own.
    const QVariantList args = newWithdrawalArgs(server.db(), draft);
    const int before = countRows(server.db(), "RETIPRODACAB");

    constexpr int clients = 16;
    constexpr int postingsEach = 50;
    std::mutex mutex;
    QStringList numbers;
    QStringList failures;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            for (int i = 0; i < postingsEach; ++i) {
                // The call is made before the lock is taken; inside it the postings would run one
                // after another and nothing would be tested.
                const PostingAnswer answer = confirm(server, args);
                const std::lock_guard lock(mutex);
                if (!answer.errorMessage.isEmpty() || !answer.codes().isEmpty())
                    failures << answer.errorMessage + answer.codes().join(",");
                numbers << answer.number;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_TRUE(failures.isEmpty())
        << failures.size() << " failed: " << failures.value(0).toStdString();
    // Sixteen clients with 50 postings each must leave 800 different numbers; a repeated one would
    // make the set smaller.
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), clients * postingsEach);
    EXPECT_EQ(countRows(server.db(), "RETIPRODACAB"), before + clients * postingsEach);
    EXPECT_EQ(ledgerMismatches(server.db()), QStringList());
}

// a branch network runs as many servers on its one database as it needs
TEST_P(PostingConcurrencyTest, TwoServersOnOneDatabaseNeitherRepeatANumberNorOversell)
{
    SKIP_UNAVAILABLE_BACKEND(GetParam());
    ServerHarness first(GetParam());
    // Declared after the first, so it is destroyed before the harness whose database it shares.
    ServerHarness second(first);
    const QVariantList args = newWithdrawalArgs(first.db(), WithdrawalDraft{});
    const int before = countRows(first.db(), "RETIPRODACAB");

    constexpr int clients = 16;
    constexpr int postingsEach = 25;
    std::mutex mutex;
    QStringList numbers;
    QStringList failures;
    int refused = 0;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // Odd clients use the second server and even ones the first, 200 postings on each side.
        const ServerHarness& server = c % 2 ? second : first;
        threads.emplace_back([&] {
            for (int i = 0; i < postingsEach; ++i) {
                const PostingAnswer answer = confirm(server, args);
                const std::lock_guard lock(mutex);
                if (!answer.errorMessage.isEmpty())
                    failures << answer.errorMessage;
                else if (!answer.codes().isEmpty())
                    ++refused; // the stock ran out
                else
                    numbers << answer.number;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    RecordProperty("posted", int(numbers.size()));
    RecordProperty("refused", refused);
    EXPECT_TRUE(failures.isEmpty())
        << failures.size() << " failed: " << failures.value(0).toStdString();
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size());
    // Failures are in neither count, so posted and refused together must make up all 400.
    EXPECT_EQ(numbers.size() + refused, clients * postingsEach);
    // Without this, a run in which every posting was refused would pass the other checks.
    EXPECT_GT(numbers.size(), 0);
    EXPECT_EQ(countRows(first.db(), "RETIPRODACAB"), before + numbers.size());
    EXPECT_EQ(ledgerMismatches(first.db()), QStringList());
    // the branch allows no negative stock, whichever server took the posting
    EXPECT_EQ(firstValue(first.db(), "SELECT COUNT(*) FROM SALDOESTOQUE WHERE CDFILIAL = '0001'"
                                     " AND QTSALDO < 0"),
              "0");
}

INSTANTIATE_TEST_SUITE_P(Backends, PostingConcurrencyTest,
                         testing::Values(Backend::Sqlite, Backend::Postgresql),
                         [](const auto& info) { return backendName(info.param); });

} // namespace
} // namespace appserver::tests
