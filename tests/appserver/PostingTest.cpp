/*
 * Posts, alters and reverses withdrawals through the server's call and checks the stock tables
 * behind it, on SQLite and on PostgreSQL. One suite runs a table of new withdrawals, where a case
 * expects either an exact list of error codes with the row counts unchanged, or a number and new
 * rows. The other follows withdrawals through alteration, reversal, back-dating, number clashes,
 * retries and refused requests. Expected figures rest on the seeded data, and most tests compare
 * before and after and then require that the balances agree with the ledger lines.
 */
#include "PostingFixture.h"

#include <QSqlQuery>
#include <appserver/DatabaseFault.h>
#include <appserver/PacketQuery.h>
#include <cmath>
#include <gtest/gtest.h>

namespace appserver::tests {
namespace {

// Must stay above postingCases, which computes a date from it: globals of one source file are
// initialised in the order they are defined.
const QDate today = QDate::currentDate();

// ---------------------------------------------------------------- cases of one posting

struct PostingCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores, and no
    // two cases may share one.
    std::string name;
    WithdrawalDraft draft;
    QStringList codes; ///< the error codes answered, in order; empty = posted
    QString object;    ///< CDOBJETO of the first record, when it matters
    QString object2;   ///< CDOBJETO2 of the first record, when it matters
};

// Outside the head office the finished product gets the same warehouse and location that
// componentPlace gives the components: both blank in 0002, 01 and blank in 0004, 01 and 0101 in
// 0005. Head office drafts keep the defaults, including the seeded lot.
WithdrawalDraft draftOf(const char* branch, const char* finished, double quantity = 1)
{
    WithdrawalDraft draft;
    draft.branch = QLatin1String(branch);
    draft.finished = QLatin1String(finished);
    draft.quantity = quantity;
    if (draft.branch != QLatin1String("0001")) {
        // only the head office uses lots; the others keep the finished product unplaced
        draft.lot = draft.subLot = QStringLiteral(" ");
        draft.warehouse =
            draft.branch == QLatin1String("0002") ? QStringLiteral(" ") : QStringLiteral("01");
        draft.location =
            draft.branch == QLatin1String("0005") ? QStringLiteral("0101") : QStringLiteral(" ");
    }
    return draft;
}

// An empty code list is what marks a case as expected to post.
PostingCase posted(std::string name, WithdrawalDraft draft)
{
    return {std::move(name), std::move(draft), {}, {}, {}};
}

// The objects are compared with the first error record only; when object is left empty, neither of
// them is checked.
PostingCase refused(std::string name, WithdrawalDraft draft, QStringList codes, QString object = {},
                    QString object2 = {})
{
    return {std::move(name), std::move(draft), std::move(codes), std::move(object),
            std::move(object2)};
}

// Takes and returns a copy, so it can wrap draftOf inside the table of cases.
WithdrawalDraft forced(WithdrawalDraft draft)
{
    draft.acceptIrregular = true;
    return draft;
}

// Also works on a copy; apart from the date the draft stays the same.
WithdrawalDraft datedOn(WithdrawalDraft draft, const QDate& day)
{
    draft.date = day;
    return draft;
}

// Some cases form pairs that differ in one thing: the pending inventory blocks today's posting but
// not one dated two days earlier, and the withdrawal that would turn stock negative passes once
// irregularities are accepted. Codes are compared in order, and that order is not numeric:
// EST59000_3 is expected ahead of EST59000_2.
const PostingCase postingCases[] = {
    posted("TableInHeadOffice", draftOf("0001", "000030", 2)),
    posted("KitInBranchWithoutPlaces", draftOf("0002", "000035", 3)),
    refused("ComponentInactiveInBranch", draftOf("0001", "000031"), {"EST59000_1"}, "020010008",
            "020010008  Etiqueta de identificação"),
    // the glue nobody stocks would also go below zero
    refused("ComponentWithoutStockAndNotOfType", draftOf("0001", "000033"),
            {"EST59000_2", "EST59000_5", "LIB00200_3"}, "020010007", "020010007  Cola de contato"),
    refused("FinishedProductInactiveInBranch", draftOf("0004", "000033"),
            {"EST59000_3", "EST59000_2", "EST59000_5", "LIB00200_3"}, "030010004",
            "030010004  Prateleira de MDF"),
    refused("FinishedProductWithoutStock", draftOf("0001", "000037"), {"EST59000_4"}, "030010008",
            "030010008  Painel decorativo sob encomenda"),
    refused("InventoryPending", draftOf("0005", "000035"), {"LIB00200_4"}, "0005",
            "0005  Filial Sorocaba"),
    posted("BeforeThePendingInventory", datedOn(draftOf("0005", "000035"), today.addDays(-2))),
    refused("StockWouldTurnNegative", draftOf("0002", "000031", 2), {"LIB00200_3"}, "010020002",
            "010020002  Espuma D28"),
    posted("NegativeStockAccepted", forced(draftOf("0002", "000031", 2))),
};

// Combine pairs each case with each backend, so the parameter is a tuple of the two.
class PostingCaseTest : public testing::TestWithParam<std::tuple<Backend, PostingCase>> {};

TEST_P(PostingCaseTest, AnswersItsErrorsOrPosts)
{
    const auto& [backend, c] = GetParam();
    // Comes before the harness is constructed, because the harness needs the backend to be there.
    SKIP_UNAVAILABLE_BACKEND(backend);
    ServerHarness server(backend);
    // Counted before the call, so that a refused withdrawal can be shown to leave no rows behind.
    const int withdrawals = countRows(server.db(), "RETIPRODACAB");
    const int lines = countRows(server.db(), "ITLANCTOEST");

    const PostingAnswer answer = confirm(server, newWithdrawalArgs(server.db(), c.draft));

    // Has to be checked ahead of the codes: an error answer carries none, which would look like a
    // posted case.
    ASSERT_TRUE(answer.errorMessage.isEmpty()) << answer.errorMessage.toStdString();
    EXPECT_EQ(answer.codes(), c.codes);
    if (!c.object.isEmpty()) {
        EXPECT_EQ(cell(answer.errors, 0, "CDOBJETO").toString(), c.object);
        EXPECT_EQ(cell(answer.errors, 0, "CDOBJETO2").toString(), c.object2);
    }
    if (c.codes.isEmpty()) {
        // Withdrawal numbers are text of ten characters.
        EXPECT_EQ(answer.number.size(), 10);
        EXPECT_EQ(countRows(server.db(), "RETIPRODACAB"), withdrawals + 1);
        // A posting writes one line for the finished product and at least one for a component, so
        // the count must grow by two or more.
        EXPECT_GT(countRows(server.db(), "ITLANCTOEST"), lines + 1);
        // The server writes argument 10 back, and here it must still be the date of the draft.
        EXPECT_EQ(answer.changedArgs.value(10).toDateTime().date(), c.draft.date);
    } else {
        EXPECT_TRUE(answer.number.isEmpty());
        EXPECT_EQ(countRows(server.db(), "RETIPRODACAB"), withdrawals);
        EXPECT_EQ(countRows(server.db(), "ITLANCTOEST"), lines);
    }
    // Runs for refused cases as well, so a refusal that touched a balance would show up.
    EXPECT_EQ(ledgerMismatches(server.db()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, PostingCaseTest,
                         testing::Combine(testing::Values(Backend::Sqlite, Backend::Postgresql),
                                          testing::ValuesIn(postingCases)),
                         [](const auto& info) {
                             // Gives names made of backend and case joined by an underscore, which
                             // lets a filter pick one backend or one case.
                             return backendName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

// ---------------------------------------------------------------- one withdrawal's life

class PostingTest : public testing::TestWithParam<Backend> {
protected:
    // Skipping here keeps the test body from running, so the bodies can use server without
    // checking it for null.
    void SetUp() override
    {
        SKIP_UNAVAILABLE_BACKEND(GetParam());
        server = std::make_unique<ServerHarness>(GetParam());
    }

    // Valid only once SetUp has made the server.
    QSqlDatabase& db() { return server->db(); }

    // Posts a draft that is expected to succeed and returns its number. The checks are EXPECT, so
    // after a failure the test goes on with whatever number came back.
    QString post(const WithdrawalDraft& draft)
    {
        const PostingAnswer answer = confirm(*server, newWithdrawalArgs(db(), draft));
        EXPECT_TRUE(answer.errorMessage.isEmpty()) << answer.errorMessage.toStdString();
        EXPECT_EQ(answer.codes(), QStringList());
        return answer.number;
    }

    // GoogleTest makes a new fixture object for each test, so each one gets its own harness.
    std::unique_ptr<ServerHarness> server;
};

// One withdrawal makes two postings, an entry with the finished product and an exit with the
// components. The test finds both through the numbers stored in the header.
TEST_P(PostingTest, NewWithdrawalPostsEntryAndExitWithMovingAverage)
{
    const double mdfBefore = balanceOn(db(), "0001", "000003", today);
    WithdrawalDraft draft = draftOf("0001", "000030", 2);
    // With a lot no other row uses, the average cost comes from this posting alone and is not
    // mixed with seeded stock.
    draft.lot = QStringLiteral("L2026-003");
    registerLot(db(), "0001", "000030", draft.lot, draft.subLot);
    const QString number = post(draft);

    SqlStatement header =
        runQuery(db(),
                 "SELECT NRLANESTENTR, NRLANESTSAID, CDTIPORETI, CDOPERADOR FROM RETIPRODACAB"
                 " WHERE CDFILIAL = '0001' AND NRCTRLMOVEST = :nr",
                 {{":nr", number}});
    ASSERT_TRUE(header.next());
    EXPECT_EQ(header.value(2).toString(), "01");
    EXPECT_EQ(header.value(3).toString(), "ADMIN");
    // Ordered by type, so the entry E is read before the exit S.
    SqlStatement kinds = runQuery(
        db(),
        "SELECT IDTIPOLANC, (SELECT COUNT(*) FROM ITLANCTOEST I WHERE I.CDFILIAL = L.CDFILIAL"
        " AND I.NRLANCESTQ = L.NRLANCESTQ) FROM LANCTOEST L WHERE CDFILIAL = '0001'"
        " AND NRLANCESTQ IN (:entry, :exit) ORDER BY IDTIPOLANC",
        {{":entry", header.value(0)}, {":exit", header.value(1)}});
    ASSERT_TRUE(kinds.next());
    EXPECT_EQ(kinds.value(0).toString(), "E");
    EXPECT_EQ(kinds.value(1).toInt(), 1);
    ASSERT_TRUE(kinds.next());
    EXPECT_EQ(kinds.value(0).toString(), "S");
    // One line for each of the eight components, the same eight that are summed as components
    // further down.
    EXPECT_EQ(kinds.value(1).toInt(), 8);

    // 1.5 m2 of MDF per table
    EXPECT_DOUBLE_EQ(balanceOn(db(), "0001", "000003", today), mdfBefore - 3.0);
    // a lot of its own: the tables enter at what their components cost, 2.0 per unit
    {
        SqlStatement lot =
            runQuery(db(),
                     "SELECT QTSALDO, VRCUSTOMEDIO FROM SALDOESTOQUE WHERE CDFILIAL = '0001'"
                     " AND CDPRODESTO = '000030' AND NRLOTEESTQ = 'L2026-003'",
                     {});
        ASSERT_TRUE(lot.next());
        EXPECT_DOUBLE_EQ(lot.value(0).toDouble(), 2.0);
        // Adds up to 30.9 component units per table, which at 2.0 each makes 61.8 as the cost of
        // one table.
        const double components = 1.5 + 4 + 8 + 8 + 8 + 0.2 + 1 + 0.2;
        // Compared with a tolerance, since the server reaches the cost by a different order of
        // sums and divisions.
        EXPECT_NEAR(lot.value(1).toDouble(), 2.0 * components, 1e-9);
    }
    EXPECT_EQ(ledgerMismatches(db()), QStringList());
}

// An alteration must replace the old lines and not add to them, and it must keep the withdrawal's
// number.
TEST_P(PostingTest, AlterationReplacesThePostingsUnderTheSameNumbers)
{
    const double mdfBefore = balanceOn(db(), "0001", "000003", today);
    const double tablesBefore = balanceOn(db(), "0001", "000030", today);
    const QString number = post(draftOf("0001", "000030", 2));
    // Counted after the first posting, so that extra postings made by the alteration would be
    // noticed.
    const int postings = countRows(db(), "LANCTOEST");

    const PostingAnswer answer = confirm(*server, alterQuantityArgs(db(), "0001", number, 5));

    ASSERT_TRUE(answer.errorMessage.isEmpty()) << answer.errorMessage.toStdString();
    EXPECT_EQ(answer.codes(), QStringList());
    EXPECT_EQ(answer.number, number);
    EXPECT_EQ(countRows(db(), "LANCTOEST"), postings);
    // 5 tables take 7.5 in total. Had the first posting's 3.0 stayed in place, the difference
    // would be 10.5.
    EXPECT_DOUBLE_EQ(balanceOn(db(), "0001", "000003", today), mdfBefore - 7.5);
    EXPECT_DOUBLE_EQ(balanceOn(db(), "0001", "000030", today), tablesBefore + 5.0);
    EXPECT_EQ(ledgerMismatches(db()), QStringList());
}

// The old values sent with an alteration must match what is stored; otherwise the later clerk
// would overwrite the earlier one's change unseen.
TEST_P(PostingTest, AnAlterationOfACopyOlderThanTheStoredWithdrawalIsRefused)
{
    const QString number = post(draftOf("0001", "000030", 2));
    // two clerks load the same withdrawal; the first one alters it
    const QVariantList first = alterQuantityArgs(db(), "0001", number, 3);
    // Both lists are built before either is sent, so this one still holds a quantity of 2 as old
    // value when the stored one has become 3.
    const QVariantList second = alterQuantityArgs(db(), "0001", number, 5);
    ASSERT_TRUE(confirm(*server, first).errorMessage.isEmpty());
    // Read after the first alteration, because this is the state the refused one must leave alone.
    const double mdf = balanceOn(db(), "0001", "000003", today);

    const PostingAnswer answer = confirm(*server, second);

    EXPECT_EQ(answer.errorMessage.toStdString(),
              "A retirada " + number.toStdString() +
                  " foi alterada por outro usuário depois de carregada nesta tela; cancele e faça"
                  " a alteração de novo.");
    // The quantity of the first clerk is still stored, so the refusal wrote nothing to the header.
    EXPECT_EQ(firstValue(db(), "SELECT QTTOTLANCTO FROM RETIPRODACAB WHERE NRCTRLMOVEST = :n",
                         {{":n", number}}),
              "3");
    EXPECT_DOUBLE_EQ(balanceOn(db(), "0001", "000003", today), mdf);
    // altered again from what is stored now, it goes through
    EXPECT_TRUE(
        confirm(*server, alterQuantityArgs(db(), "0001", number, 5)).errorMessage.isEmpty());
    EXPECT_EQ(ledgerMismatches(db()), QStringList());
}

TEST_P(PostingTest, WithdrawalsWhosePostingsShareNumbersInTheirOwnBranchesAreEachDeleted)
{
    // two clerks post in the head office from sessions of two branches, whose posting
    // sequences stand at the same number
    runQuery(db(),
             "UPDATE SEQUENCIA SET NRULTIMO = (SELECT NRULTIMO FROM SEQUENCIA WHERE CDFILIAL ="
             " '0001' AND CDSEQUENCIA = 'LANCTOEST') WHERE CDFILIAL = '0002' AND CDSEQUENCIA ="
             " 'LANCTOEST'",
             {});
    // The withdrawal belongs to the head office and moves its stock, but its postings are numbered
    // and kept in branch 0002.
    WithdrawalDraft fromCampinas = draftOf("0001", "000030");
    fromCampinas.sessionBranch = "0002";
    const QString mine = post(draftOf("0001", "000030"));
    const QString theirs = post(fromCampinas);
    // Returns an empty string once the withdrawal is gone, which the loop below uses to see that
    // it was deleted.
    const auto exitOf = [&](const QString& number) {
        return firstValue(db(), "SELECT NRLANESTSAID FROM RETIPRODACAB WHERE NRCTRLMOVEST = :n",
                          {{":n", number}});
    };
    // The rest proves nothing unless both exits really have the same number, so the test stops
    // here if they differ.
    ASSERT_EQ(exitOf(mine), exitOf(theirs));

    // Deleting by posting number alone would take the other withdrawal's lines too. The second
    // reversal and the ledger check would then fail.
    for (const QString& number : {mine, theirs}) {
        const PostingAnswer answer = confirm(*server, reversalArgs(db(), "0001", number));
        EXPECT_TRUE(answer.errorMessage.isEmpty()) << answer.errorMessage.toStdString();
        EXPECT_EQ(exitOf(number), "");
    }
    EXPECT_EQ(ledgerMismatches(db()), QStringList());
}

// a list cut short by the database would pass for a list without those rows
TEST_P(PostingTest, ARowsReadThatFailsHalfWayIsAnErrorNotAShorterList)
{
    // Each statement yields ten rows and fails while computing the fifth. SQLite raises an integer
    // overflow, as abs() of the smallest 64-bit integer has no positive counterpart; PostgreSQL
    // divides by zero when X is 5. The smallest integer is written as a subtraction because its
    // digits alone do not fit an integer literal.
    const QString failingAtTheFifthRow =
        GetParam() == Backend::Sqlite
            ? "WITH RECURSIVE S(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM S WHERE X < 10)"
              " SELECT CASE WHEN X = 5 THEN abs(-9223372036854775807 - 1) ELSE X END FROM S"
            : "SELECT 1 / (X - 5) FROM generate_series(1, 10) AS S(X)";
    // Counted just for the message, to show how far the reading got if no error is thrown.
    int rows = 0;
    EXPECT_THROW(
        {
            SqlStatement read(db(), failingAtTheFifthRow);
            read.exec();
            while (read.next())
                ++rows;
        },
        DatabaseFault)
        << rows << " rows read, and no error";
}

// After a posting and its reversal the tables must look as they did before, in row counts as well
// as in the balance.
TEST_P(PostingTest, ReversalTakesTheWithdrawalAndItsBalancesBack)
{
    const double mdfBefore = balanceOn(db(), "0001", "000003", today);
    // Counts rows and not just quantities: a balance row that the posting added must disappear
    // again and not stay behind with an unchanged amount.
    const int balances = countRows(db(), "SALDOESTOQUE");
    const int withdrawals = countRows(db(), "RETIPRODACAB");
    const QString number = post(draftOf("0001", "000030", 2));

    const PostingAnswer answer = confirm(*server, reversalArgs(db(), "0001", number));

    ASSERT_TRUE(answer.errorMessage.isEmpty()) << answer.errorMessage.toStdString();
    EXPECT_EQ(answer.codes(), QStringList());
    EXPECT_DOUBLE_EQ(balanceOn(db(), "0001", "000003", today), mdfBefore);
    EXPECT_EQ(countRows(db(), "SALDOESTOQUE"), balances);
    EXPECT_EQ(countRows(db(), "RETIPRODACAB"), withdrawals);
    EXPECT_EQ(ledgerMismatches(db()), QStringList());
}

// The withdrawal is posted while yesterday is still open and reversed after both settings are
// changed. The refusal arrives as an error message and not as a code, and the stored row has to
// survive it.
TEST_P(PostingTest, AWithdrawalOutsideTheDateWindowIsNotReversed)
{
    const QString number = post(datedOn(draftOf("0001", "000030", 2), today.addDays(-1)));
    // then the branch and the company take earlier days away
    runQuery(db(), "UPDATE PARAMFILIAL SET IDLANCDTMENFIL = 'N' WHERE CDFILIAL = '0001'", {});
    runQuery(db(), "UPDATE PARAMESTOQUE SET IDLANCDTMEN = 'N'", {});
    // Taken after the posting, so an unchanged count means the withdrawal is still there.
    const int withdrawals = countRows(db(), "RETIPRODACAB");

    const PostingAnswer answer = confirm(*server, reversalArgs(db(), "0001", number));

    EXPECT_EQ(answer.errorMessage,
              QStringLiteral("A retirada %1, de %2, está fora do período em que pode ser alterada"
                             " ou excluída.")
                  .arg(number, today.addDays(-1).toString("dd/MM/yyyy")));
    EXPECT_EQ(countRows(db(), "RETIPRODACAB"), withdrawals);
    EXPECT_EQ(ledgerMismatches(db()), QStringList());
}

TEST_P(PostingTest, ReversingAnEntryAlreadyConsumedIsIrregularUnlessAccepted)
{
    // the seed made 10 kits in Campinas five days ago; today's withdrawal consumes them
    // a stool made with the kits: the test's own composition
    runQuery(db(),
             "INSERT INTO ITEMCOMPOS (CDPRODACAB, CDPRODUTO, QTITEMCOMPOS, NRSEQUE)"
             " VALUES ('000034', '000035', 10, '0099')",
             {});
    // One stool uses 10 kits by the composition row just added, which takes all the seeded kits.
    post(draftOf("0002", "000034", 1));
    const QString kitWithdrawal =
        firstValue(db(), "SELECT NRCTRLMOVEST FROM RETIPRODACAB WHERE CDFILIAL = '0002'"
                         " AND CDPRODUTO = '000035'");
    // Guards against a seed without this withdrawal; reversalArgs needs a row to start from.
    ASSERT_FALSE(kitWithdrawal.isEmpty());

    const PostingAnswer refusedAnswer = confirm(*server, reversalArgs(db(), "0002", kitWithdrawal));
    // The same code the table of cases expects when a new withdrawal would turn stock negative.
    EXPECT_EQ(refusedAnswer.codes(), QStringList{"LIB00200_3"});
    EXPECT_EQ(cell(refusedAnswer.errors, 0, "CDOBJETO").toString(), "030010006");

    const PostingAnswer forcedAnswer =
        confirm(*server, reversalArgs(db(), "0002", kitWithdrawal, true));
    ASSERT_TRUE(forcedAnswer.errorMessage.isEmpty()) << forcedAnswer.errorMessage.toStdString();
    EXPECT_EQ(forcedAnswer.codes(), QStringList());
    // The kits stood at 0 after the stool. Taking back the entry of 10 leaves -10, which is
    // allowed because irregularities were accepted.
    EXPECT_DOUBLE_EQ(balanceOn(db(), "0002", "000035", today), -10.0);
    EXPECT_EQ(ledgerMismatches(db()), QStringList());
}

// A posting dated before an existing purchase has to correct the balances that come after it, in
// quantity and in average cost.
TEST_P(PostingTest, BackDatedPostingMovesLaterBalancesAndTheirAverageCost)
{
    // Twenty days ago lies before the purchase of fifteen days ago, so the balance of the purchase
    // day must be worked out again.
    const QDate backDate = today.addDays(-20);
    double costBefore = 0;
    // Reads quantity and cost together; the cost is returned through the pointer.
    const double laterBefore = balanceOn(db(), "0001", "000003", today.addDays(-15), &costBefore);
    WithdrawalDraft draft = draftOf("0001", "000034", 100); // 30 m2 of MDF
    draft.date = backDate;
    draft.lot = QStringLiteral("B-0001");
    registerLot(db(), "0001", "000034", draft.lot, draft.subLot);
    // the head office takes postings up to 5 days back: this one needs 20
    runQuery(db(), "UPDATE PARAMFILIAL SET NRDIASSAIDFIL = 30 WHERE CDFILIAL = '0001'", {});

    const PostingAnswer answer = confirm(*server, newWithdrawalArgs(db(), draft));

    ASSERT_EQ(answer.codes(), QStringList());
    EXPECT_EQ(answer.changedArgs.value(10).toDateTime().date(), backDate)
        << "evolution date written back";
    double costAfter = 0;
    EXPECT_DOUBLE_EQ(balanceOn(db(), "0001", "000003", today.addDays(-15), &costAfter),
                     laterBefore - 30);
    // opening 300 at 38.90, then the purchase of 150 at 42.79 fifteen days ago
    EXPECT_NEAR(costBefore, (300 * 38.90 + 150 * 38.90 * 1.1) / 450, 1e-9);
    // The 30 units leave at the opening price, so 270 of them remain beside the 150 purchased. The
    // average rises from about 40.197 to about 40.289, as the cheaper part has become smaller.
    EXPECT_NEAR(costAfter, (270 * 38.90 + 150 * 38.90 * 1.1) / 420, 1e-9);
    EXPECT_EQ(ledgerMismatches(db()), QStringList());
}

// Sequences can lag behind rows stored by other means. The server must then move on to a free
// number and neither fail nor attach its lines to a posting that is not its own.
TEST_P(PostingTest, NumbersThatOlderRowsAlreadyHoldAreSkipped)
{
    // The aggregate gives 0 when the branch has no such sequence row, so the conversion to a
    // number has a value to work on.
    auto lastOf = [&](const char* kind) {
        return firstValue(db(),
                          "SELECT COALESCE(MAX(NRULTIMO), 0) FROM SEQUENCIA WHERE CDFILIAL = '0001'"
                          " AND CDSEQUENCIA = :kind",
                          {{":kind", QLatin1String(kind)}})
            .toLongLong();
    };
    // Pads to the ten digits stored in the tables: 42 becomes 0000000042.
    auto numberText = [](qlonglong number) {
        return QStringLiteral("%1").arg(number, 10, 10, QLatin1Char('0'));
    };
    // rows the sequences do not know of hold the next withdrawal number and the next posting number
    const QString takenWithdrawal = numberText(lastOf("RETIRADA") + 1);
    // Only the first of the two posting numbers a withdrawal needs is occupied here.
    const QString takenPosting = numberText(lastOf("LANCTOEST") + 1);
    runQuery(db(),
             "INSERT INTO RETIPRODACAB (CDFILIAL, NRCTRLMOVEST, DTMOVIESTQ, CDPRODUTO)"
             " VALUES ('0001', :nr, :day, '000030')",
             {{":nr", takenWithdrawal}, {":day", today}});
    runQuery(db(),
             "INSERT INTO LANCTOEST (CDFILIAL, NRLANCESTQ, DTLANCESTQ, IDTIPOLANC)"
             " VALUES ('0001', :nr, :day, 'E')",
             {{":nr", takenPosting}, {":day", today}});

    const QString number = post(draftOf("0001", "000030", 1));

    EXPECT_NE(number, takenWithdrawal);
    SqlStatement header = runQuery(db(),
                                   "SELECT NRLANESTENTR, NRLANESTSAID FROM RETIPRODACAB"
                                   " WHERE CDFILIAL = '0001' AND NRCTRLMOVEST = :nr",
                                   {{":nr", number}});
    ASSERT_TRUE(header.next());
    const QString entry = header.value(0).toString(), exit = header.value(1).toString();
    // Entry and exit must each get a number of their own, so skipping a taken one must not hand
    // the same number out twice.
    EXPECT_NE(entry, exit);
    EXPECT_NE(entry, takenPosting);
    EXPECT_NE(exit, takenPosting);
    EXPECT_EQ(
        firstValue(db(),
                   "SELECT COUNT(*) FROM ITLANCTOEST WHERE CDFILIAL = '0001' AND NRLANCESTQ = :nr",
                   {{":nr", takenPosting}}),
        "0");
    EXPECT_EQ(ledgerMismatches(db()), QStringList());
}

// the values of a line come back exactly as sent, whatever way the server writes them
TEST_P(PostingTest, LineValuesAreStoredExactly)
{
    using platform::data::ChangePacket;
    QVariantList args = newWithdrawalArgs(db(), draftOf("0001", "000030"));
    // value() returns a copy, so changing it does not touch the argument list until it is stored
    // back at position 2.
    ChangePacket items = args[2].value<ChangePacket>();
    QVariantMap& item = items.changes[0].newValues;
    // Values that lose digits if written as short decimal text: a third, a very small number, and
    // 0.1 + 0.2, which in a double is not the same as 0.3.
    const double unit = 1.0 / 3.0, gross = 2.0 / 3.0 * 1e-12, total = 0.1 + 0.2;
    item["VRUNILANCTO"] = unit;
    item["VRLANCTOBRUT"] = gross;
    item["VRTOTLANCTO"] = total;
    args[2] = QVariant::fromValue(items);
    const PostingAnswer answer = confirm(*server, args);
    ASSERT_TRUE(answer.errorMessage.isEmpty()) << answer.errorMessage.toStdString();
    ASSERT_EQ(answer.codes(), QStringList());

    SqlStatement line = runQuery(
        db(),
        "SELECT I.VRUNILANCTO, I.VRLANCTOBRUT, I.VRTOTLANCTO FROM ITLANCTOEST I, RETIPRODACAB R"
        " WHERE R.CDFILIAL = '0001' AND R.NRCTRLMOVEST = :nr AND I.CDFILIAL = R.CDFILIALSAID"
        " AND I.NRLANCESTQ = R.NRLANESTSAID AND I.NRSEQUITEM = :item",
        {{":nr", answer.number}, {":item", item.value("NRSEQUITEM")}});
    ASSERT_TRUE(line.next());
    // Compared with EXPECT_EQ and no tolerance, because a difference in the last bit is exactly
    // what the test looks for.
    EXPECT_EQ(line.value(0).toDouble(), unit);
    EXPECT_EQ(line.value(1).toDouble(), gross);
    EXPECT_EQ(line.value(2).toDouble(), total);
}

// A client that got no answer may send its request again; the key lets the server recognise it and
// answer with the first result.
TEST_P(PostingTest, RetryWithTheSameKeyAnswersTheFirstResultAndPostsOnce)
{
    const QVariantList args = newWithdrawalArgs(db(), draftOf("0001", "000030", 1));
    const PostingAnswer first = confirm(*server, args, {}, "retirada-1");
    // Counted between the two calls, so a second posting by the retry would raise it.
    const int lines = countRows(db(), "ITLANCTOEST");
    const PostingAnswer retry = confirm(*server, args, {}, "retirada-1");

    EXPECT_EQ(retry.number, first.number);
    EXPECT_EQ(countRows(db(), "ITLANCTOEST"), lines);
    // The same arguments under another key post again, which shows that the key decides and not
    // the content.
    EXPECT_NE(confirm(*server, args, {}, "retirada-2").number, first.number);
}

struct Refusal {
    std::string name;
    // Changes a complete and valid argument list in one point, so that the refusal can be traced
    // to that point.
    std::function<void(QVariantList&)> spoil;
    QString token; ///< "ESTOQUE" for the restricted operator
    QString text;  ///< part of the error answer
    // These defaults let a case leave out branch and product; the case for a branch without rights
    // sets both and spoils nothing.
    const char* branch = "0001";
    const char* finished = "000030";
};

// Each request fails one check and must leave withdrawals and balances as they were, with no part
// of it stored.
TEST_P(PostingTest, RequestsThatDoNotFitAreRefusedWhole)
{
    using platform::data::ChangePacket;
    // Replaces one new value in the header packet. The packet is copied out and stored back, since
    // a change to the copy alone would be lost.
    auto header = [](QVariantList& args, const char* field, const QVariant& value) {
        ChangePacket packet = args[0].value<ChangePacket>();
        packet.changes[0].newValues[field] = value;
        args[0] = QVariant::fromValue(packet);
    };
    const Refusal refusals[] = {
        {"AnotherOperator",
         [](QVariantList& a) { a[11] = QStringLiteral("ESTOQUE"); },
         {},
         "operador da sessão"},
        {"BranchWithoutRights", [](QVariantList&) {}, "ESTOQUE", "sem acesso", "0005", "000035"},
        {"WarehouseWithoutRights",
         [&](QVariantList& a) { header(a, "CDLCESTENTR", QStringLiteral("0202")); }, "ESTOQUE",
         "sem acesso"},
        {"HeaderOfAnotherBranch",
         [&](QVariantList& a) { header(a, "CDFILIAL", QStringLiteral("0002")); },
         {},
         "Filial da retirada"},
        {"AnotherProduct",
         [](QVariantList& a) { a[14] = QStringLiteral("030010002"); },
         {},
         "Produto acabado"},
        {"AnotherDate", [](QVariantList& a) { a[8] = today.addDays(-1).startOfDay(); }, {}, "data"},
        {"ItemOfAnotherPosting",
         [](QVariantList& a) {
             // The items of a new withdrawal carry no posting number; naming one would attach the
             // line to another posting.
             ChangePacket items = a[2].value<ChangePacket>();
             items.changes[0].newValues["NRLANCESTQ"] = QStringLiteral("0000000001");
             a[2] = QVariant::fromValue(items);
         },
         {},
         "Lançamento do item"},
        {"AlterationOfAnUnknownWithdrawal",
         [](QVariantList& a) { a[5] = QStringLiteral("9999999999"); },
         {},
         "não encontrada"},
    };
    // Taken once for the whole loop: none of the requests may store anything, so the counts must
    // hold for all of them.
    const int withdrawals = countRows(db(), "RETIPRODACAB");
    const int balances = countRows(db(), "SALDOESTOQUE");
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        WithdrawalDraft draft = draftOf(refusal.branch, refusal.finished, 1);
        // The operator in the arguments must match the session. Otherwise the request would be
        // refused for the operator, and the rights would not be tested.
        if (refusal.token == QLatin1String("ESTOQUE"))
            draft.operatorCode = "ESTOQUE";
        QVariantList args = newWithdrawalArgs(db(), draft);
        refusal.spoil(args);
        const PostingAnswer answer = confirm(
            *server, args, refusal.token.isEmpty() ? server->adminToken : server->estoqueToken);
        // These refusals come with status 200 and the error in the body, so the status alone does
        // not tell whether a posting was made.
        EXPECT_EQ(answer.status, 200);
        EXPECT_TRUE(answer.errorMessage.contains(refusal.text))
            << answer.errorMessage.toStdString();
        EXPECT_EQ(countRows(db(), "RETIPRODACAB"), withdrawals);
        EXPECT_EQ(countRows(db(), "SALDOESTOQUE"), balances);
    }
    // the restricted operator may post where its rights reach
    WithdrawalDraft allowed = draftOf("0001", "000030", 1);
    // The counter-check to the loop: the same operator succeeds in the head office, so its
    // refusals above came from the place asked for and not from the account.
    allowed.operatorCode = "ESTOQUE";
    EXPECT_EQ(confirm(*server, newWithdrawalArgs(db(), allowed), server->estoqueToken).codes(),
              QStringList());
}

// Runs each test of the fixture once per backend, with the backend's name as the suffix of the
// test name.
INSTANTIATE_TEST_SUITE_P(Backends, PostingTest,
                         testing::Values(Backend::Sqlite, Backend::Postgresql),
                         [](const auto& info) { return backendName(info.param); });

} // namespace
} // namespace appserver::tests
