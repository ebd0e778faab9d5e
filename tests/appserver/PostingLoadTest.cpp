// Postings of many lines, and many postings of different line counts, from many clients.
#include "PostingFixture.h"

#include <QSet>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace appserver::tests {
namespace {

// Takes the second field of statm, the resident pages, times the page size; a file that cannot be
// opened or parsed counts as 0.
double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The extra lines repeat one component with quantity 1, so the line count grows without more
// products in the seed, and a shortage of it is accepted beforehand.
WithdrawalDraft campinasKit(int extraLines)
{
    WithdrawalDraft draft;
    draft.branch = "0002";
    draft.finished = "000035";
    draft.warehouse = draft.location = draft.lot = draft.subLot = " ";
    draft.acceptIrregular = true; // Campinas allows negative stock
    for (int i = 0; i < extraLines; ++i)
        draft.extraItems.append({"000010", 1});
    return draft;
}

TEST(PostingLoad, PostingsOfEveryLineCountLeaveMemoryBounded)
{
    ServerHarness server(Backend::Sqlite);
    constexpr int longest = 160;
    // Built on the test's thread, because a Qt SQL connection may be used only by the thread that
    // owns it, and ahead of the first memory reading, so the growth leaves the drafts out.
    QList<QVariantList> drafts;
    for (int lines = 0; lines < longest; ++lines)
        drafts << newWithdrawalArgs(server.db(), campinasKit(lines));
    const double before = residentMegabytes();
    std::atomic<int> next{0}, failed{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 16; ++c)
        clients.emplace_back([&] {
            // The shared counter hands each index to one client, so the 160 drafts, with 0 to 159
            // extra lines, are sent once each and in mixed sizes.
            for (int i = next++; i < longest; i = next++)
                if (!confirm(server, drafts[i]).errorMessage.isEmpty())
                    ++failed;
        });
    for (std::thread& client : clients)
        client.join();
    const double growth = residentMegabytes() - before;
    RecordProperty("rss_growth_mb", int(growth));
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(ledgerMismatches(server.db()), QStringList());
    EXPECT_LT(growth, 200.0);
}

TEST(PostingLoad, APostingOfTooManyLinesIsRefusedAndHonestOnesAllPost)
{
    AppServerOptions options;
    options.maxPostingLines = 100;
    ServerHarness server(Backend::Sqlite, options);
    const QVariantList monster = newWithdrawalArgs(server.db(), campinasKit(2000));
    const QVariantList honest = newWithdrawalArgs(server.db(), campinasKit(0));
    const int before = countRows(server.db(), "RETIPRODACAB");

    std::atomic<bool> done{false};
    std::atomic<int> monstersRefused{0};
    // Needs no lock: the monster's thread alone writes it, and the test reads it after joining
    // that thread.
    QString refusal;
    std::thread monsterClient([&] {
        while (!done) {
            const PostingAnswer answer = confirm(server, monster);
            if (!answer.errorMessage.isEmpty()) {
                ++monstersRefused;
                refusal = answer.errorMessage;
            }
        }
    });
    std::mutex mutex;
    QStringList failures;
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c)
        clients.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                const PostingAnswer answer = confirm(server, honest);
                if (!answer.errorMessage.isEmpty() || !answer.codes().isEmpty()) {
                    const std::lock_guard lock(mutex);
                    failures << answer.errorMessage + answer.codes().join(",");
                }
            }
        });
    for (std::thread& client : clients)
        client.join();
    // Set once the honest clients have finished, so the oversized posting keeps being sent during
    // their work.
    done = true;
    monsterClient.join();

    EXPECT_EQ(failures, QStringList());
    EXPECT_GT(monstersRefused.load(), 0);
    // 2000 extra items plus the 3 that the kit's composition gives.
    EXPECT_EQ(refusal, "A retirada tem 2003 itens; o máximo por lançamento é 100.");
    // 4 clients times 10 postings; the refused ones add no header.
    EXPECT_EQ(countRows(server.db(), "RETIPRODACAB"), before + 40);
}

} // namespace
} // namespace appserver::tests
