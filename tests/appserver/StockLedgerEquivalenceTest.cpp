// The ledger against the plain computation: a random history of postings, reversals,
// back-dated postings and alterations on several positions, each posting's later days left to
// recompute a few rows at a time; every position's quantity and costs on every date, read at
// any moment, are those of walking every day from the first.
#include "PostingFixture.h"

#include <QSqlQuery>
#include <appserver/StockLedger.h>
#include <appserver/StockPosition.h>
#include <appserver/StockRevaluation.h>
#include <appserver/WriteTransaction.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <thread>

namespace appserver::tests {
namespace {

class StockLedgerEquivalenceTest : public testing::TestWithParam<Backend> {};

// Lines fall on day 0 to day 40 from here, both included, so postings often share a day or land
// before earlier ones.
const QDate firstDay(2020, 1, 1);
constexpr int days = 40;

// Lines name a position by its index here. The first two are lots of one product, and
// expectPlainBalances relies on lot A being index 0 and lot B index 1.
const QList<StockKey> positions = {
    {"0001", "EQ1", " ", " ", "A", " "},
    {"0001", "EQ1", " ", " ", "B", " "},
    {"0001", "EQ2", " ", " ", "A", " "},
};

// One movement of one position. The quantity is positive for exits too, with the direction in
// entry. The value is the total of the line while the gross value is per unit, and the plain
// computation uses both for entries only.
struct Line {
    int position = 0;
    QDate day;
    bool entry = true;
    double quantity = 0;
    double value = 0;
    double grossUnitValue = 0; ///< per unit
};
using Posting = QList<Line>;

// The same record serves to post a line and to reverse it; the sign goes to StockLedger::add
// separately.
PostingRecord recordOf(const Line& line)
{
    const StockKey& key = positions[line.position];
    return {{"CDFILIMOVI", key.branch},      {"CDPRODMOVI", key.stockProduct},
            {"CDALMOXARIFE", key.warehouse}, {"CDLOCALESTOQ", key.location},
            {"NRLOTEESTQ", key.lot},         {"NRSUBLOTE", key.subLot},
            {"DTLANCMOVI", line.day},        {"QTLANCTOEST", line.quantity},
            {"VRTOTLANCTO", line.value},     {"VRLANCTOBRUT", line.grossUnitValue}};
}

// what the posting lines still standing move a position by, per day
std::map<QDate, DayMovement> plainMovements(const QList<Posting>& standing, int position)
{
    std::map<QDate, DayMovement> moved;
    for (const Posting& posting : standing) {
        for (const Line& line : posting) {
            if (line.position != position)
                continue;
            // The first line of a day creates its movement with zeros, so the map holds just the
            // days that have a standing line.
            DayMovement& day = moved[line.day];
            if (line.entry) {
                day.entryQuantity += line.quantity;
                day.entryValue += line.value;
                // The gross value is per unit, so it is multiplied here to be summed like the
                // entry value.
                day.entryGrossValue += line.grossUnitValue * line.quantity;
            } else {
                day.exitQuantity += line.quantity;
            }
        }
    }
    return moved;
}

// walked day by day from the first
std::map<QDate, StockBalance> plainBalances(const QList<Posting>& standing, int position)
{
    const std::map<QDate, DayMovement> moved = plainMovements(standing, position);
    std::map<QDate, StockBalance> balances;
    StockBalance state;
    // Starts a day before the window and ends a day after it, so that dates before any movement
    // and after the last one are compared too.
    for (int d = -1; d <= days + 1; ++d) {
        const QDate day = firstDay.addDays(d);
        const auto it = moved.find(day);
        if (it != moved.end()) {
            const DayMovement& m = it->second;
            // Stock below zero weighs nothing in the average. With -5 held and an entry of 10
            // units worth 200, the cost becomes (0 + 200) / (0 + 10) = 20, and the quantity 5. A
            // day's entries are averaged together against the stock of the day before, ahead of
            // its exits, and a day with exits alone leaves the costs as they were.
            const double held = std::max(state.quantity, 0.0);
            if (m.entryQuantity > 1e-7) {
                state.unitCost = (held * state.unitCost + m.entryValue) / (held + m.entryQuantity);
                state.grossUnitCost =
                    (held * state.grossUnitCost + m.entryGrossValue) / (held + m.entryQuantity);
            }
            state.quantity += m.entryQuantity - m.exitQuantity;
        }
        // A day without movement gets the balance carried from the day before, so every date of
        // the range has an entry.
        balances[day] = state;
    }
    return balances;
}

// the positions some day with movement, from the first moved on, falls below zero, and below
// where it was
QList<int> plainNegatives(const QList<Posting>& before, const QList<Posting>& after,
                          const Posting& moved)
{
    QList<int> negative;
    for (int p = 0; p < positions.size(); ++p) {
        // The earliest day on which the change touches this position; it stays null when no moved
        // line is of this position, which is then skipped.
        QDate first;
        for (const Line& line : moved)
            if (line.position == p && (first.isNull() || line.day < first))
                first = line.day;
        if (first.isNull())
            continue;
        const auto old = plainBalances(before, p);
        const auto now = plainBalances(after, p);
        for (const auto& [day, movement] : plainMovements(after, p)) {
            const double quantity = now.at(day).quantity;
            // Being negative is not enough, the change must have made the day worse: going from -3
            // to -5 is reported, from -5 to -3 is not. Days before the first one moved cannot have
            // changed and are passed over.
            if (day >= first && !movement.isEmpty() && quantity < -1e-7 &&
                quantity < old.at(day).quantity - 1e-7) {
                // One bad day is enough, so each position is listed once and the indexes come out
                // in ascending order.
                negative << p;
                break;
            }
        }
    }
    return negative;
}

void expectSame(const StockBalance& actual, const StockBalance& expected, const QString& where)
{
    // Failures are raised inside this helper, so the trace is what tells which step, position and
    // date they belong to.
    SCOPED_TRACE(where.toStdString());
    EXPECT_NEAR(actual.quantity, expected.quantity, 1e-6);
    EXPECT_NEAR(actual.unitCost, expected.unitCost, 1e-6);
    EXPECT_NEAR(actual.grossUnitCost, expected.grossUnitCost, 1e-6);
}

// every position on every date, one by one and as the list of a product
void expectPlainBalances(QSqlDatabase& db, const QList<Posting>& standing, const QString& when)
{
    for (int p = 0; p < positions.size(); ++p) {
        for (const auto& [day, expected] : plainBalances(standing, p))
            expectSame(
                StockPosition::balanceOn(db, positions[p], day), expected,
                QStringLiteral("%1, position %2 on %3").arg(when).arg(p).arg(day.toString()));
    }
    // Lot, warehouse and the rest are left null to ask for the product's positions together, where
    // a blank part would be a value of its own.
    const StockKey product{"0001", "EQ1", {}, {}, {}, {}};
    // Each entry walks the whole history again, so the list is checked on every seventh day only:
    // 0, 7, up to 35.
    for (int d = 0; d <= days; d += 7) {
        const QDate day = firstDay.addDays(d);
        for (const StockPosition::Entry& entry : StockPosition::positionsOn(db, product, day)) {
            const int p = entry.key.lot == QLatin1String("A") ? 0 : 1;
            expectSame(entry.balance, plainBalances(standing, p).at(day),
                       QStringLiteral("%1, list of lot %2 on %3")
                           .arg(when, entry.key.lot, day.toString()));
        }
    }
}

TEST_P(StockLedgerEquivalenceTest, EveryDateOfARandomHistoryReadsAsThePlainComputation)
{
    SKIP_UNAVAILABLE_BACKEND(GetParam());
    ServerHarness server(GetParam());
    QSqlDatabase& db = server.db();
    // The fixed seed repeats the same history on each run and for both backends, so a failing step
    // number can be reached again with the same standard library.
    std::mt19937 random(24);
    auto among = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    auto newLine = [&] {
        Line line;
        line.position = among(0, int(positions.size()) - 1);
        line.day = firstDay.addDays(among(0, days));
        // Two lines in three are entries on average, leaving enough exits to take positions below
        // zero now and then.
        line.entry = among(0, 2) > 0;
        line.quantity = among(1, 20);
        // A unit cost of 1.00 to 50.00 times the quantity: 5 units at 1250 hundredths give 62.5.
        line.value = line.quantity * among(100, 5000) / 100.0;
        line.grossUnitValue = among(100, 5000) / 100.0;
        return line;
    };

    QList<Posting> standing;
    for (int step = 0; step < 160; ++step) {
        // Kept from before the change, because plainNegatives compares each day with what it was.
        const QList<Posting> before = standing;
        StockLedger ledger;
        Posting moved;
        // Half the steps post, a third reverse and a sixth alter. With nothing standing the step
        // has to be a new posting.
        const int kind = standing.isEmpty() ? 0 : among(0, 5);
        if (kind <= 2) { // a new posting, on any day of the window
            Posting posting;
            for (int i = among(1, 3); i > 0; --i)
                posting << newLine();
            for (const Line& line : posting)
                ledger.add(recordOf(line), line.entry, +1);
            moved = posting;
            standing << posting;
        } else {
            const qsizetype at = among(0, int(standing.size()) - 1);
            const Posting old = standing.takeAt(at);
            for (const Line& line : old)
                ledger.add(recordOf(line), line.entry, -1);
            moved = old;
            // The reversal above and the new lines go into the same ledger, so they are planned
            // and written as one change. The line value stays while the quantity changes, which
            // moves the unit cost as well.
            if (kind == 5) { // an alteration: other quantities, and maybe another day
                Posting altered = old;
                for (Line& line : altered) {
                    line.quantity = among(1, 20);
                    if (among(0, 1))
                        line.day = firstDay.addDays(among(0, days));
                    ledger.add(recordOf(line), line.entry, +1);
                }
                // Holds old and new lines, so the first day affected is the earlier of the two
                // when a line changes day.
                moved += altered;
                standing.insert(at, altered);
            }
        }
        WriteTransaction transaction(db);
        // The plan reports the positions driven negative but does not stop the write: the test
        // commits them all the same, so later steps also build on negative stock.
        const QList<StockKey> negative = ledger.plan(db);
        ledger.write(db);
        transaction.commit();

        QList<int> negativeIndexes;
        for (const StockKey& key : negative)
            for (int p = 0; p < positions.size(); ++p)
                if (!StockKeyLess()(key, positions[p]) && !StockKeyLess()(positions[p], key))
                    negativeIndexes << p;
        std::sort(negativeIndexes.begin(), negativeIndexes.end());
        EXPECT_EQ(negativeIndexes, plainNegatives(before, standing, moved)) << "step " << step;

        // the later days recomputed a few rows at a time, as the server goes on after answers
        StockRevaluation::catchUp(db, among(0, 12));
        // Read here while rows may still wait to be recomputed: balances must be right at that
        // moment too, not just at the end.
        if (step % 8 == 0)
            expectPlainBalances(db, standing, QStringLiteral("step %1").arg(step));
    }
    // Goes on until catchUp reports nothing left, after which the table of pending rows must be
    // empty.
    while (StockRevaluation::catchUp(db, 1000)) {
    }
    expectPlainBalances(db, standing, QStringLiteral("recomputed"));
    EXPECT_EQ(countRows(db, "SALDOPENDENTE"), 0);
}

// more later rows than the answer waits for: the server's own thread recomputes the rest
TEST_P(StockLedgerEquivalenceTest, TheServerRecomputesTheLaterRowsAfterTheAnswer)
{
    SKIP_UNAVAILABLE_BACKEND(GetParam());
    ServerHarness server(GetParam());
    WithdrawalDraft draft;
    draft.branch = "0002";
    draft.warehouse = draft.location = draft.lot = draft.subLot = " ";
    draft.acceptIrregular = true;
    const QDate first(2000, 1, 1);
    // the branch takes postings this far back only for the test
    QSqlQuery window(server.db());
    ASSERT_TRUE(window.exec("UPDATE PARAMFILIAL SET IDLANCDTMENFIL = 'S', NRDIASSAIDFIL = 20000"
                            " WHERE CDFILIAL = '0002'"));
    // One posting a day from 2 January to 30 April 2000, which gives the back-dated posting below
    // 120 later days to change.
    for (int d = 1; d <= 120; ++d) {
        draft.date = first.addDays(d);
        const PostingAnswer answer = confirm(server, newWithdrawalArgs(server.db(), draft));
        // Joining the message and the codes makes one comparison cover both, and a failure prints
        // whatever was returned.
        ASSERT_EQ(answer.errorMessage + answer.codes().join(u','), QString());
    }
    const StockKey finished{"0002", "000030", " ", " ", " ", " "};
    const StockBalance before = StockPosition::balanceOn(server.db(), finished, first.addDays(120));

    // Dated before all the others, so its quantity of 3 has to reach the balance of the last day,
    // read right after the answer.
    draft.date = first;
    draft.quantity = 3;
    const PostingAnswer backDated = confirm(server, newWithdrawalArgs(server.db(), draft));
    ASSERT_EQ(backDated.errorMessage + backDated.codes().join(u','), QString());
    const StockBalance answered =
        StockPosition::balanceOn(server.db(), finished, first.addDays(120));
    EXPECT_NEAR(answered.quantity, before.quantity + 3, 1e-9);
    // Waits up to 400 times 50 ms, about 20 seconds, for the server's thread; the assertion after
    // the loop tells a timeout from success.
    for (int wait = 0; wait < 400 && countRows(server.db(), "SALDOPENDENTE") > 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(countRows(server.db(), "SALDOPENDENTE"), 0);
    EXPECT_EQ(ledgerMismatches(server.db()), QStringList());
    const StockBalance stored = StockPosition::balanceOn(server.db(), finished, first.addDays(120));
    // The balance read while rows were pending must agree with the stored one to within rounding
    // of the last digits, not merely to a tolerance.
    EXPECT_DOUBLE_EQ(stored.quantity, answered.quantity);
    EXPECT_DOUBLE_EQ(stored.unitCost, answered.unitCost);
    EXPECT_DOUBLE_EQ(stored.grossUnitCost, answered.grossUnitCost);
}

INSTANTIATE_TEST_SUITE_P(Backends, StockLedgerEquivalenceTest,
                         testing::Values(Backend::Sqlite, Backend::Postgresql),
                         [](const auto& info) { return backendName(info.param); });

} // namespace
} // namespace appserver::tests
