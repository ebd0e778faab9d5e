/*
 * Drives the withdrawal screen through simulated clicks and typing against a real test server, and
 * checks posting, altering and deleting as the operator would meet them. A test lists a branch,
 * includes or picks a withdrawal and confirms it, then compares the dialogs shown, the screen's
 * record sets and the server's own tables, read over a second connection. A transport wrapped
 * around the HTTP one lets a test lose a call, forge its answer or change the server's data
 * between two calls. Database rows outlive a test within its suite, so counts are taken before the
 * action and compared afterwards, and tests that spoil shared data sit in suites of their own.
 * Expected questions are registered before the click that raises them.
 */
#include "Cli_Est59300/TfrmVisualErros.h"
#include "ModuleFixture.h"
#include "appserver/StockIndex.h"
#include "erpclient/HttpTransport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSqlQuery>
#include <functional>

namespace {

using platform::data::RecordSet;
using platform::data::RecordState;
using platform::ui::DialogResult::No;
using platform::ui::DialogResult::Yes;

// The products as the operator types them. The stock tables know the same product by another code:
// the Mesa typed as 030010001 is 000030 in PRODUTO and in the balance rows.
const char* const mesa = "030010001";
const char* const cadeira = "030010002";
const char* const prateleira = "030010004";
const char* const kit = "030010006";
const char* const kitPacote = "030010007";
const char* const painel = "030010008";
// A component, written in the six-digit form that the items carry in CDPRODUTO, so it can be
// passed to flagOf and locate but not typed as a finished product here.
const char* const etiqueta = "000017";

// Fragments of the two questions a short stock can raise. The shortage question comes from the
// pass over the items; the irregular stock one follows the first confirmation call and offers to
// force the posting.
const char* const irregularStock = "A confirmação da operação fará com que";
const char* const shortage = "Quantidade informada não disponível";

// Passes every call to the server and lets a test act just before a method's call goes out.
class WatchedTransport : public erpclient::ServerTransport {
public:
    /// Sees a call before it goes out; `send` runs it now; a reply given stands for the server's.
    using Watch = std::function<std::optional<erpclient::TransportReply>(
        const QString& method, const std::function<erpclient::TransportReply()>& send)>;
    // Takes over the inner transport and keeps its own copy of the watch, so whatever the watch
    // refers to must live as long as calls can still be made.
    WatchedTransport(std::unique_ptr<erpclient::ServerTransport> inner, Watch watch)
        : inner_(std::move(inner)), watch_(std::move(watch))
    {}
    // Passed on without telling the watch: a test can neither see nor fault a GET, just the calls
    // that are posted.
    erpclient::TransportReply get(const QString& path) override { return inner_->get(path); }
    erpclient::TransportReply post(const QString& path, const QByteArray& body) override
    {
        // A body that is not a JSON object, such as a batch sent as an array, or one without a
        // "method" gives an empty name here. A watch that wants to fault a batch has to test for
        // the empty name.
        const QString method =
            QJsonDocument::fromJson(body).object().value(QStringLiteral("method")).toString();
        // Remembers the server's reply when the watch sends the call itself. Without it a watch
        // that called send and returned nothing would have the same body posted a second time
        // below.
        std::optional<erpclient::TransportReply> sent;
        auto send = [&] { return *(sent = inner_->post(path, body)); };
        // A reply from the watch wins even when the call was already sent, which is how an answer
        // is altered after the server has acted. An exception thrown by the watch leaves through
        // here and reaches the client as if the connection had failed.
        if (std::optional<erpclient::TransportReply> reply = watch_(method, send))
            return *reply;
        // No reply from the watch: hand back the one it fetched, or send the call now if it did
        // not.
        return sent ? *sent : inner_->post(path, body);
    }

private:
    // Owned here; it does the real HTTP work.
    std::unique_ptr<erpclient::ServerTransport> inner_;
    Watch watch_;
};

// Adds a direct connection to the server's SQLite file, the helpers that work the screen, and the
// queries that tell what was really stored. The tests use that connection both to check results
// and to change data behind the screen's back.
class PostingTest : public ModuleTest {
protected:
    void SetUp() override
    {
        // The base goes first: it loads the module, sets up the session and creates the
        // application that the helpers use.
        ModuleTest::SetUp();
        // A connection name of its own keeps this apart from the "shared" connection that the
        // client session uses on the same file.
        database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        database.setDatabaseName(server->databasePath());
        ASSERT_TRUE(database.open());
    }

    void TearDown() override
    {
        // The member must let go of the connection before removeDatabase, since Qt warns of a
        // connection still in use and leaves its queries unusable otherwise.
        database = {};
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        // The base checks that no expected dialog is left over and clears the transport factory,
        // so a watch installed by one test does not reach the next.
        ModuleTest::TearDown();
    }

    /// From now on the test sees each call's method before it goes out.
    void watchCalls(WatchedTransport::Watch watch)
    {
        // The factory hands each transport it makes a copy of the watch. Counters and flags must
        // therefore be captured by reference or through a shared pointer; a counter held inside
        // the lambda would start afresh in every copy.
        erpclient::setTransportFactory([watch](const QString& host, int port, const QString& token,
                                               const erpclient::TransportTimeouts& timeouts)
                                           -> std::unique_ptr<erpclient::ServerTransport> {
            // The watched transport wraps a real HTTP one made from the same arguments, so calls
            // that the watch lets through reach the test server.
            return std::make_unique<WatchedTransport>(
                std::make_unique<erpclient::HttpTransport>(host, port, token, timeouts), watch);
        });
    }

    // Opens the screen and lists the branch's withdrawals with no date limit.
    TfrmRetProdAcab& listBranch(const QString& branch)
    {
        TfrmRetProdAcab& screen = openScreen();
        // Must be registered before the branch is chosen: leaving the branch panel opens the
        // filter dialog at once, within chooseBranch.
        listEveryWithdrawalWhenTheFilterOpens();
        chooseBranch(screen, branch);
        return screen;
    }

    // Fills the header of a new withdrawal and leaves it, which builds the items from the
    // product's composition. Nothing is sent for posting; the test confirms or cancels it.
    void startWithdrawal(TfrmRetProdAcab& screen, const QString& product, const QString& quantity)
    {
        app->click(*screen.sbtIncluir);
        app->typeInto(*screen.dbeProdAcab, product);
        // the branch's usual place; an input the branch does not use takes no focus
        app->typeInto(*screen.dbeCdAlmox, "01");
        app->typeInto(*screen.dbeCdLocal, "0101");
        app->typeInto(*screen.medCdTipoReti, "01");
        app->typeInto(*screen.dbQuantidade, quantity);
        // Moving the focus to the items leaves the header, and that is what explodes the product
        // into its components for the quantity typed.
        app->focus(*screen.dbgItens);
    }

    // Brings the screen to the point just before confirming: branch listed, header filled, items
    // built. Calls the explosion makes already pass through a watch, so one that must count or
    // fault them is installed first.
    TfrmRetProdAcab& include(const QString& branch, const QString& product, const QString& quantity)
    {
        TfrmRetProdAcab& screen = listBranch(branch);
        startWithdrawal(screen, product, quantity);
        return screen;
    }

    // Runs a query that yields one number. A failed statement or an empty result throws, with the
    // SQL as the message, rather than returning a zero that a comparison could accept; a NULL
    // value does read as 0.
    int count(const QString& sql)
    {
        QSqlQuery query(database);
        if (!query.exec(sql) || !query.next())
            throw std::runtime_error(sql.toStdString());
        return query.value(0).toInt();
    }

    /// Two Cadeiras in Campinas, short of foam: the clerk forces them, and `change` happens on
    /// the server while the question is open.
    TfrmRetProdAcab& forceTwoCadeirasWhile(std::function<void()> change)
    {
        // Held by a shared pointer because the watch stays in the transport factory after this
        // function has returned, when a local counter would be gone.
        auto confirmations = std::make_shared<int>(0);
        watchCalls([change, confirmations](const QString& method, const auto&) {
            // The first ConfirmaProdAcab is the plain call, whose answer makes the screen ask
            // about irregular stock; the second is the forced one sent after Yes. The change is
            // made right before that second call, so the server judges it by data the clerk has
            // not seen. The counter moves only for this method because of the short circuit.
            if (method == "ConfirmaProdAcab" && ++*confirmations == 2)
                change();
            return std::optional<erpclient::TransportReply>();
        });
        TfrmRetProdAcab& screen = include("0002", cadeira, "2");
        // In the order the screen asks: the shortage from the item pass, then the irregular stock
        // reported by the first call.
        backend.expectQuestion(shortage, Yes);
        backend.expectQuestion(irregularStock, Yes);
        app->click(*screen.sbtConfirmar);
        return screen;
    }

    /// Refused for the branch's pending inventory: nothing posted, kept for correction.
    void expectRefusedForThePendingInventory(TfrmRetProdAcab& screen, int before)
    {
        // Comparing the whole list also proves that no other error was shown before or after this
        // one.
        EXPECT_EQ(backend.errors(),
                  QStringList{"Operação bloqueada! Inventário pendente para a filial."});
        EXPECT_EQ(withdrawals(), before);
        EXPECT_TRUE(pending(screen));
        // A refusal turns the new record from Insert to Edit: the row is kept, with its changes,
        // for the clerk to correct and confirm again.
        EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Edit);
        EXPECT_TRUE(screen.sbtVisualizaErros->enabled());
    }

    // Counts the withdrawals of the whole table, not of one branch, so it serves for differences
    // before and after an action.
    int withdrawals() { return count("SELECT COUNT(*) FROM RETIPRODACAB"); }
    int ledgerLines() { return count("SELECT COUNT(*) FROM ITLANCTOEST"); }

    /// The product's stock in the branch today: the latest balance of each of its positions.
    double stockOf(const QString& branch, const QString& stockProduct)
    {
        // Balance rows are running totals by date, so adding them all would count the same goods
        // repeatedly. The subquery keeps the newest row of each warehouse, place, lot and sublot,
        // and those are added. With 5 then 3 in one place and a single row of 4 in another, the
        // result is 3 + 4 = 7. A product without rows gives 0.
        QSqlQuery query(database);
        query.prepare(
            "SELECT COALESCE(SUM(QTSALDO), 0) FROM SALDOESTOQUE S WHERE CDFILIAL = ? AND"
            " CDPRODESTO = ? AND DTSALDO = (SELECT MAX(DTSALDO) FROM SALDOESTOQUE T WHERE"
            " T.CDFILIAL = S.CDFILIAL AND T.CDPRODESTO = S.CDPRODESTO AND T.CDALMOXARIFE ="
            " S.CDALMOXARIFE AND T.CDLOCALESTOQ = S.CDLOCALESTOQ AND T.NRLOTEESTQ = S.NRLOTEESTQ"
            " AND T.NRSUBLOTE = S.NRSUBLOTE)");
        // The placeholders are positional: branch first, then the stock code, not the code typed
        // on the screen.
        query.addBindValue(branch);
        query.addBindValue(stockProduct);
        if (!query.exec() || !query.next())
            throw std::runtime_error("stock");
        return query.value(0).toDouble();
    }

    // Stores an inventory that still awaits completion, which makes the server refuse postings in
    // the branch. Nothing removes it afterwards, so it weighs on later tests of the same suite.
    void makeInventoryPending(const QString& branch)
    {
        QSqlQuery query(database);
        query.prepare("INSERT INTO INVENTARIO (CDFILIAL, DTINVENTARIO, IDSITUACAO)"
                      " VALUES (?, ?, 'P')");
        query.addBindValue(branch);
        // Dated well before today, so the withdrawals that the tests enter for the current day
        // come after it.
        query.addBindValue(QDate::currentDate().addDays(-20));
        if (!query.exec())
            throw std::runtime_error("inventory");
    }

    /// Every position of the product is emptied today by an exit, as a sale would.
    void consumeFinishedProduct(const QString& branch, const QString& stockProduct)
    {
        // Adds, for each position whose newest balance is above zero, a row of today that takes
        // everything out. A position holding 3 gets a row with balance 0, exit 3 and no entry,
        // while its average costs are carried over. Positions already at zero or below are left
        // alone.
        QSqlQuery query(database);
        query.prepare(
            "INSERT INTO SALDOESTOQUE (CDFILIAL, CDPRODESTO, CDALMOXARIFE, CDLOCALESTOQ,"
            " NRLOTEESTQ, NRSUBLOTE, DTSALDO, QTSALDO, VRCUSTOMEDIO, VRCUSTOBRUT, QTENTRADA,"
            " VRENTRADA, VRENTRADABRUT, QTSAIDA) SELECT CDFILIAL, CDPRODESTO, CDALMOXARIFE,"
            " CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE, ?, 0, VRCUSTOMEDIO, VRCUSTOBRUT, 0, 0, 0,"
            " QTSALDO FROM SALDOESTOQUE S WHERE CDFILIAL = ? AND CDPRODESTO = ? AND QTSALDO > 0"
            " AND DTSALDO = (SELECT MAX(DTSALDO) FROM SALDOESTOQUE T WHERE T.CDFILIAL ="
            " S.CDFILIAL AND T.CDPRODESTO = S.CDPRODESTO AND T.CDALMOXARIFE = S.CDALMOXARIFE AND"
            " T.CDLOCALESTOQ = S.CDLOCALESTOQ AND T.NRLOTEESTQ = S.NRLOTEESTQ AND T.NRSUBLOTE ="
            " S.NRSUBLOTE)");
        // The date is bound first because its placeholder stands in the select list, ahead of the
        // two in the WHERE clause.
        query.addBindValue(QDate::currentDate());
        query.addBindValue(branch);
        query.addBindValue(stockProduct);
        // Inserting no row counts as a failure too: the product would then never have been in
        // stock, and a test of consumed goods would be checking nothing.
        if (!query.exec() || query.numRowsAffected() == 0)
            throw std::runtime_error("consume");
        // the server reads later stock through its index of the balance rows
        for (const QString& sql : appserver::StockIndex::rebuildStatements(database))
            if (!query.exec(sql))
                throw std::runtime_error("index");
    }

    // Reads a field of the row the record set stands on, so the caller must have located or
    // clicked the wanted row first.
    static QString current(RecordSet& rows, const char* field)
    {
        return rows.fieldByName(field).asString();
    }

    // Looks at the header's change log alone. Changes made just to the items are counted in
    // cdsItemRetAcab and have to be asked for there.
    static bool pending(TfrmRetProdAcab& screen)
    {
        return screen.cdsRetiProdAcab.changeCount() > 0;
    }

    // Tells whether the item of this component is marked by STATUS, as the server's refusal leaves
    // it. The first matching row decides, and a missing product throws so that it cannot pass for
    // an unmarked one.
    static bool flagOf(TfrmRetProdAcab& screen, const QString& product)
    {
        RecordSet& items = screen.cdsItemRetAcab;
        for (int row = 0; row < items.recordCount(); ++row)
            if (items.valueAt(row, items.fieldByName("CDPRODUTO").index()).toString() == product)
                return items.valueAt(row, items.fieldByName("STATUS").index()).toBool();
        throw std::runtime_error("no such item");
    }

    /// Picks the row of the list dated `days` from today, the day the seed was made.
    void clickRowDated(TfrmRetProdAcab& screen, int days)
    {
        // Finds a seeded withdrawal by its age, since its number is not known beforehand. In
        // branch 0001 the tests use -3 for the Mesa and -6 for the Kit, in 0002 -2 for the
        // Banqueta. If several share the day, the first one is taken.
        RecordSet& list = screen.cdsRetiProdAcab;
        const QDate wanted = QDate::currentDate().addDays(days);
        for (int row = 0; row < list.recordCount(); ++row)
            if (list.valueAt(row, list.fieldByName("DTMOVIESTQ").index()).toDateTime().date() ==
                wanted) {
                // The row's index in the record set is used as the grid's row, which holds while
                // the grid shows the rows in the set's order.
                app->clickCell(*screen.dbgPadrao, row, 0);
                return;
            }
        throw std::runtime_error("no withdrawal on that day");
    }

    // The second connection to the server's file, opened in SetUp and released in TearDown.
    QSqlDatabase database;
};

TEST_F(PostingTest, AMesaIsPostedAndTheListShowsItsNumber)
{
    // Taken before anything is included; other tests of the suite may have posted already, so
    // fixed totals could not be expected.
    const int before = withdrawals(), lines = ledgerLines();
    // The Mesa itself under its stock code, and one of the components it uses up.
    const double mesas = stockOf("0001", "000030"), mdf = stockOf("0001", "000003");
    TfrmRetProdAcab& screen = include("0001", mesa, "1");

    app->click(*screen.sbtConfirmar);

    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
    EXPECT_EQ(withdrawals(), before + 1);
    // eight components and the finished product
    EXPECT_EQ(ledgerLines(), lines + 9);
    EXPECT_DOUBLE_EQ(stockOf("0001", "000030"), mesas + 1);
    // One Mesa entered raises its own stock by exactly 1, while for the component it is enough
    // that some of it went out.
    EXPECT_LT(stockOf("0001", "000003"), mdf);
    const QString number = retProdAcabUnit().stNrRetirada;
    EXPECT_FALSE(number.isEmpty());
    // The number kept by the unit must also stand in the current row, which shows that the list
    // was refreshed from the server and placed on the new withdrawal.
    EXPECT_EQ(current(screen.cdsRetiProdAcab, "NRCTRLMOVEST"), number);
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Browse);
    EXPECT_FALSE(pending(screen));
    EXPECT_FALSE(screen.sbtVisualizaErros->enabled());
    EXPECT_TRUE(screen.sbtIncluir->enabled());
}

// Follows a refusal to the screen that explains it: the guilty item is marked, its neighbour is
// not, and the error window lists the reason.
TEST_F(PostingTest, AnInactiveComponentKeepsTheWithdrawalForCorrection)
{
    const int before = withdrawals();
    TfrmRetProdAcab& screen = include("0001", cadeira, "1");

    app->click(*screen.sbtConfirmar);

    EXPECT_EQ(backend.errors(),
              QStringList{"Operação bloqueada! Existe(m) produto(s) inativo(s) para filial."});
    EXPECT_EQ(withdrawals(), before);
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Edit);
    EXPECT_TRUE(flagOf(screen, etiqueta));
    EXPECT_FALSE(flagOf(screen, "000002"));
    ASSERT_TRUE(screen.sbtVisualizaErros->enabled());
    // The error window speaks of the current item, so the inactive component has to be made
    // current before the button is pressed.
    ASSERT_TRUE(screen.cdsItemRetAcab.locate("CDPRODUTO", etiqueta));
    QStringList lines;
    // The button first opens a menu, from which this entry is taken, and the entry opens the
    // window; both are announced before the click.
    backend.expectPopup("mnuErrosItem");
    backend.expectModal("frmVisualErros", [this, &lines](platform::ui::Form& form) {
        // The lines are copied out while the form is still open, because the test looks at them
        // after it has been closed.
        lines = dynamic_cast<TfrmVisualErros&>(form).lsbErros->items();
        app->closeForm(form);
        return platform::ui::DialogResult::Cancel;
    });
    app->click(*screen.sbtVisualizaErros);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.join('\n').contains("inativo")) << lines.join('\n').toStdString();
}

TEST_F(PostingTest, AFinishedProductWithoutStockControlIsAskedForThenRefused)
{
    const int before = withdrawals();
    TfrmRetProdAcab& screen = include("0001", painel, "1");

    // Declining stops the confirmation quietly: no error is shown and the focus does not leave the
    // items.
    backend.expectQuestion("Produto acabado não controla estoque. Deseja confirmar?", No);
    app->click(*screen.sbtConfirmar);
    // the accepted product's input is locked: the focus stays in the items
    EXPECT_EQ(focusedName(*app), "dbgItens");
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();

    // Accepting does not post it either. The refusal comes as an error and the record ends in
    // Edit, as after other refused calls.
    backend.expectQuestion("Produto acabado não controla estoque. Deseja confirmar?", Yes);
    app->click(*screen.sbtConfirmar);
    EXPECT_EQ(backend.errors(), QStringList{"Produto acabado não controla estoque."});
    EXPECT_EQ(withdrawals(), before);
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Edit);
}

TEST_F(PostingTest, AComponentWithoutStockControlStopsTheConfirmationBeforeTheServer)
{
    const int before = withdrawals();
    TfrmRetProdAcab& screen = include("0001", prateleira, "1");
    // Makes sure that building the items raised no error, so the single one found below comes from
    // the confirmation.
    ASSERT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();

    app->click(*screen.sbtConfirmar);

    ASSERT_EQ(backend.errors().size(), 1);
    // Only the two ends of the message are compared, leaving out how the component is named
    // between them.
    EXPECT_TRUE(backend.lastError().startsWith("Produto "));
    EXPECT_TRUE(backend.lastError().endsWith(" não controla estoque."));
    EXPECT_EQ(withdrawals(), before);
    // The record is still in Insert, whereas a refusal by the server leaves it in Edit: this is
    // the sign that the confirmation stopped on the client.
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Insert);
}

TEST_F(PostingTest, APendingInventoryIsShownWithoutAskingToForce)
{
    const int before = withdrawals();
    // Branch 0005 has its pending inventory already, so the test adds none. No question is
    // expected, and the refusal must come straight from the plain call.
    TfrmRetProdAcab& screen = include("0005", kit, "1");

    app->click(*screen.sbtConfirmar);

    expectRefusedForThePendingInventory(screen, before);
}

TEST_F(PostingTest, IrregularStockIsPostedOnlyWhenTheClerkForcesIt)
{
    const int before = withdrawals();
    TfrmRetProdAcab& screen = include("0002", cadeira, "2");

    // the foam is short: the item pass asks first
    backend.expectQuestion(shortage, Yes);
    // Declining to force leaves the withdrawal pending, with the error button available.
    backend.expectQuestion(irregularStock, No);
    app->click(*screen.sbtConfirmar);
    EXPECT_EQ(withdrawals(), before);
    EXPECT_TRUE(pending(screen));
    EXPECT_TRUE(screen.sbtVisualizaErros->enabled());
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Edit);

    // On the second confirmation the shortage question is not expected: it was accepted for these
    // same items, and just the forcing is asked again.
    backend.expectQuestion(irregularStock, Yes);
    app->click(*screen.sbtConfirmar);
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
    EXPECT_EQ(withdrawals(), before + 1);
    EXPECT_FALSE(pending(screen));
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Browse);
    // the foam went below zero
    EXPECT_LT(stockOf("0002", "000007"), 0);
}

// Their own suites: they leave an inventory pending in Campinas.
class InventoryPostingTest : public PostingTest {};

// The plain call finds no inventory and offers to force; the inventory appears before the forced
// call. Forcing overrides irregular stock but not an inventory, so the answer is the same refusal
// as for an unforced call.
TEST_F(InventoryPostingTest, AForcedCallThatStillMeetsAnInventoryPostsNothing)
{
    const int before = withdrawals();
    TfrmRetProdAcab& screen = forceTwoCadeirasWhile([this] { makeInventoryPending("0002"); });

    expectRefusedForThePendingInventory(screen, before);
}

TEST_F(PostingTest, ANewWithdrawalWithAnUnknownTypeTypedIsCancelledWhole)
{
    TfrmRetProdAcab& screen = listBranch("0001");
    const int rows = screen.cdsRetiProdAcab.recordCount();
    app->click(*screen.sbtIncluir);
    app->typeInto(*screen.dbeProdAcab, mesa);
    app->focus(*screen.medCdTipoReti);
    // The unknown type is typed without leaving the field, so the click on cancel is what meets
    // it. Cancelling must not show a validation error and must give back the list with the same
    // number of rows.
    app->typeText("99");

    backend.expectQuestion("Cancela operação?", Yes);
    app->click(*screen.sbtCancelar);

    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Browse);
    EXPECT_EQ(screen.cdsRetiProdAcab.recordCount(), rows);
    EXPECT_FALSE(pending(screen));
}

/// Two Cadeiras whose explosion lost the connection on the third component's position: two
/// items stand, the server is reachable again.
class HalfBuiltExplosionTest : public PostingTest {
protected:
    // Builds the items twice, the second time with a failure in the middle, and returns with the
    // two items that came before it. It throws if the explosion did not stop exactly there, since
    // the tests would then start from another state.
    TfrmRetProdAcab& halfBuild()
    {
        watchCalls(
            [this](const QString& method, const auto&) -> std::optional<erpclient::TransportReply> {
                // Reads are counted only while failing is set, so those of the first, complete
                // explosion do not matter. In the second one, reads 1 and 2 go through and yield
                // two items, and read 3 loses the connection.
                if (method == "ConsultaPosEstLanc" && failing && ++positionReads == 3)
                    throw erpclient::TransportFailure("a conexão foi perdida");
                return {};
            });
        // Campinas keeps no warehouses or lots: each component's position is read
        TfrmRetProdAcab& screen = include("0002", cadeira, "1");
        // The complete explosion for quantity 1 gives the number of items that a rebuilt
        // composition must reach.
        components = screen.cdsItemRetAcab.recordCount();
        failing = true;
        // A changed quantity makes the header explode the product again when it is left, now with
        // the fault armed.
        app->typeInto(*screen.dbQuantidade, "2");
        app->focus(*screen.dbgItens);
        // Disarmed again, so later reads reach the server and the rebuild in the test can succeed.
        failing = false;
        if (backend.errors().size() != 1 || screen.cdsItemRetAcab.recordCount() != 2)
            throw std::runtime_error("the items before the failure stay");
        return screen;
    }

    // Items of the whole composition, as counted before the failure.
    int components = 0;

private:
    // Position reads seen while the fault was armed; the third is the one that fails.
    int positionReads = 0;
    bool failing = false;
};

TEST_F(HalfBuiltExplosionTest, IsBuiltAgainWhenTheHeaderIsLeftAgain)
{
    TfrmRetProdAcab& screen = halfBuild();
    // The composition must be clearly larger than the two items left standing, or a rebuilt list
    // could not be told from the half-built one.
    ASSERT_GT(components, 3);

    app->typeInto(*screen.dbQuantidade, "1");
    app->focus(*screen.dbgItens);

    // The one error is the loss provoked by halfBuild; the rebuild adds none.
    EXPECT_EQ(backend.errors().size(), 1) << backend.lastError().toStdString();
    EXPECT_EQ(screen.cdsItemRetAcab.recordCount(), components);
    // One pending change per item: the two half-built rows left no extra entries behind that would
    // be sent along with the new ones.
    EXPECT_EQ(screen.cdsItemRetAcab.changeCount(), components);
}

TEST_F(HalfBuiltExplosionTest, IsNotPostedHalfBuilt)
{
    TfrmRetProdAcab& screen = halfBuild();
    // Taken after the half-built explosion, which writes nothing to the ledger, and compared with
    // one line for each component plus one for the Cadeira.
    const int lines = ledgerLines();
    // confirmed from the header: the items are built again from inside it
    app->focus(*screen.dbQuantidade);
    // two Cadeiras are short of foam
    backend.expectQuestion(shortage, Yes);
    backend.expectQuestion(irregularStock, Yes);
    app->click(*screen.sbtConfirmar);

    EXPECT_EQ(backend.errors().size(), 1) << backend.lastError().toStdString();
    // the whole composition went out: the Cadeira's components and the Cadeira itself
    EXPECT_EQ(ledgerLines(), lines + components + 1);
}

TEST_F(PostingTest, AStockControlQuestionTheServerCannotAnswerStopsTheConfirmation)
{
    const int before = withdrawals();
    TfrmRetProdAcab& screen = include("0001", mesa, "1");
    // Changed after the items were built, because including the Mesa needs its code. From here on
    // the server no longer finds 030010001 when asked about stock control.
    QSqlQuery(database).exec(
        "UPDATE PRODUTO SET CDARVPROD = 'X30010001' WHERE CDPRODUTO = '000030'");
    // Puts the code back even if an assertion ends the test early, since the rest of the suite
    // uses the same database and the same Mesa.
    const auto restore = qScopeGuard([&] {
        QSqlQuery(database).exec(
            "UPDATE PRODUTO SET CDARVPROD = '030010001' WHERE CDPRODUTO = '000030'");
    });

    app->click(*screen.sbtConfirmar);

    EXPECT_EQ(backend.errors(), QStringList{"Produto 030010001 não cadastrado."});
    EXPECT_EQ(withdrawals(), before);
    // Still in Insert: the failed question ended the confirmation before the withdrawal was sent.
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Insert) << "kept for a retry";
}

// Its own suite: it takes negative stock away from Campinas.
class BranchRuleChangeTest : public PostingTest {};

// The branch allows negative stock when the plain call is made, so forcing is offered, and no
// longer does when the forced call arrives. The answer must then be shown as an error, not as the
// same question again. The parameter is not restored, hence the separate suite.
TEST_F(BranchRuleChangeTest, AForcedCallRefusedByTheBranchsOwnRuleSaysWhy)
{
    const int before = withdrawals();
    TfrmRetProdAcab& screen = forceTwoCadeirasWhile([this] {
        QSqlQuery(database).exec(
            "UPDATE PARAMFILIAL SET IDPERMESTNEG = 'N' WHERE CDFILIAL = '0002'");
    });

    EXPECT_EQ(backend.errors(),
              QStringList{"A confirmação da operação faria com que a posição de estoque de alguns"
                          " itens se tornasse irregular. Operação bloqueada."});
    EXPECT_EQ(withdrawals(), before);
    EXPECT_TRUE(pending(screen));
    EXPECT_TRUE(screen.sbtVisualizaErros->enabled());
}

// An empty subclass is enough to get separate data: the test framework runs SetUpTestSuite for
// each suite, and that starts another server.
class InventoryBeforePostingTest : public PostingTest {};

TEST_F(InventoryBeforePostingTest, IrregularStockBehindAnInventoryIsNotOfferedForForcing)
{
    // Present before the first call, unlike in the forced case, so the server reports the
    // inventory at once. The shortage question still comes because the item pass runs ahead of
    // that call; the question about forcing does not follow.
    makeInventoryPending("0002");
    const int before = withdrawals();
    TfrmRetProdAcab& screen = include("0002", cadeira, "2");

    backend.expectQuestion(shortage, Yes);
    app->click(*screen.sbtConfirmar);

    EXPECT_EQ(backend.errors(),
              QStringList{"Operação bloqueada! Inventário pendente para a filial."});
    EXPECT_EQ(withdrawals(), before);
    EXPECT_TRUE(pending(screen));
}

TEST_F(PostingTest, AnAlteredKitByThePackageKeepsItsOwnConversionFactor)
{
    TfrmRetProdAcab& screen = include("0001", kitPacote, "1");
    app->click(*screen.sbtConfirmar);
    ASSERT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
    // Kept at once, because the unit holds just the number of the latest posting, while this one
    // is needed to find the Kit again and to query its lines.
    const QString kitNumber = retProdAcabUnit().stNrRetirada;

    // a Mesa validated on the way leaves its factor behind
    startWithdrawal(screen, mesa, "1");
    backend.expectQuestion("Cancela operação?", Yes);
    app->click(*screen.sbtCancelar);
    // Cancelling leaves the list on some row; the Kit has to be current before it can be altered.
    ASSERT_TRUE(screen.cdsRetiProdAcab.locate("NRCTRLMOVEST", kitNumber));
    app->click(*screen.sbtAlterar);
    app->typeInto(*screen.dbQuantidade, "2");
    app->focus(*screen.dbgItens);
    app->click(*screen.sbtConfirmar);
    ASSERT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();

    // Looks in the Kit's entry posting for the line with 2 packages as 20 stock units, a factor of
    // 10. Exactly one such line must exist, which shows that the altered quantity was converted
    // with the Kit's factor and not with whatever the cancelled Mesa had set.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ITLANCTOEST I JOIN RETIPRODACAB R ON"
                                   " R.CDFILIAL = I.CDFILIAL AND R.NRLANESTENTR = I.NRLANCESTQ"
                                   " WHERE R.NRCTRLMOVEST = '%1' AND I.QTTOTLANCTO = 2 AND"
                                   " I.QTLANCTOEST = 20")
                        .arg(kitNumber)),
              1);
}

TEST_F(PostingTest, APostingWhoseRefreshFailsIsStillToldAsPosted)
{
    const int before = withdrawals();
    bool posted = false;
    watchCalls(
        [&](const QString& method, const auto& send) -> std::optional<erpclient::TransportReply> {
            // Marks the moment of posting. The list is also read when the branch is chosen, and
            // that read must work; just the one that follows the confirmation is lost.
            if (method == "ConfirmaProdAcab") {
                posted = true;
                return send();
            }
            if (method == "GetRetiProdAcab" && posted)
                throw erpclient::TransportFailure("a conexão foi perdida");
            return {};
        });
    TfrmRetProdAcab& screen = include("0001", mesa, "1");

    app->click(*screen.sbtConfirmar);

    EXPECT_EQ(withdrawals(), before + 1);
    ASSERT_EQ(backend.errors().size(), 1);
    // The message has to give both facts: the number under which the withdrawal was stored, and
    // after it the reason the list could not be refreshed.
    EXPECT_TRUE(backend.lastError().startsWith(
        QStringLiteral("A retirada %1 foi gravada, mas a lista não pôde ser atualizada: ")
            .arg(retProdAcabUnit().stNrRetirada)))
        << backend.lastError().toStdString();
    EXPECT_TRUE(backend.lastError().contains("a conexão foi perdida"));
    // Nothing may stay pending although the refresh failed, or another confirmation would send a
    // withdrawal that is already posted.
    EXPECT_FALSE(pending(screen));
    // the list stays as the server last gave it: no row without the server's numbers to alter
    for (int row = 0; row < screen.cdsRetiProdAcab.recordCount(); ++row)
        EXPECT_FALSE(screen.cdsRetiProdAcab
                         .valueAt(row, screen.cdsRetiProdAcab.fieldByName("NRCTRLMOVEST").index())
                         .toString()
                         .isEmpty());
    EXPECT_TRUE(screen.cdsItemRetAcab.isEmpty()) << "the posted lines are no current row's";
}

TEST_F(PostingTest, LinesThatFailToLoadLeaveNoOtherWithdrawalsLinesBehind)
{
    bool failing = false;
    // the lines' batch (no method of its own) and the read alone after it
    watchCalls([&](const QString& method, const auto&) -> std::optional<erpclient::TransportReply> {
        // Both ways of reading the lines are cut off. If just the batch failed, the single read
        // could still fill the items and the test would not reach the failure.
        if (failing && (method == "GetItemRetAcab" || method.isEmpty()))
            throw erpclient::TransportFailure("a conexão foi perdida");
        return {};
    });
    TfrmRetProdAcab& screen = listBranch("0001");
    // The first withdrawal's lines are loaded on the form page, so there is something that could
    // wrongly stay on screen when those of the second fail to arrive.
    clickRowDated(screen, -3);
    app->setPage(*screen.pgcPadrao, *screen.tshFormulario);
    ASSERT_FALSE(screen.cdsItemRetAcab.isEmpty());
    app->setPage(*screen.pgcPadrao, *screen.tshFolhaDados);
    clickRowDated(screen, -6);

    failing = true;
    app->setPage(*screen.pgcPadrao, *screen.tshFormulario);

    ASSERT_EQ(backend.errors().size(), 1);
    EXPECT_TRUE(screen.cdsItemRetAcab.isEmpty());
    EXPECT_TRUE(screen.cdsItemAcabado.isEmpty());

    failing = false;
    app->setPage(*screen.pgcPadrao, *screen.tshFolhaDados);
    app->setPage(*screen.pgcPadrao, *screen.tshFormulario);
    EXPECT_FALSE(screen.cdsItemRetAcab.isEmpty()) << "the next page change asks again";
    // The lines that arrive at last belong to the current row: their posting number is the exit
    // posting of the selected withdrawal.
    EXPECT_EQ(screen.cdsItemRetAcab.fieldByName("NRLANCESTQ").asString(),
              current(screen.cdsRetiProdAcab, "NRLANESTSAID"));
}

// One way for a confirmation to go wrong; the name becomes the test's suffix, so it must be unique
// and free of spaces and punctuation.
struct LostCallCase {
    const char* name;
    // They differ in what the server has done when the client sees the failure. With
    // ConnectionLost it never got the call, with AnswerLost it has posted the withdrawal, and with
    // ServerError the client gets a refusal made up by the watch while the server got nothing.
    enum class Fault { ConnectionLost, AnswerLost, ServerError } fault;
};

class LostCallTest : public PostingTest, public testing::WithParamInterface<LostCallCase> {};

TEST_P(LostCallTest, TheWithdrawalStaysForARetryThatPostsItOnce)
{
    const int before = withdrawals();
    bool faulted = false;
    watchCalls([&](const QString& method,
                   const auto& send) -> std::optional<erpclient::TransportReply> {
        // The exchange is true from the second confirmation on, so the first one is faulted and
        // the retry goes through. Other methods return before it runs and do not use up the fault.
        if (method != "ConfirmaProdAcab" || std::exchange(faulted, true))
            return {};
        using Fault = LostCallCase::Fault;
        // The reply is returned without calling send, so the server's data stays untouched.
        if (GetParam().fault == Fault::ServerError)
            return erpclient::TransportReply{500,
                                             R"({"error":{"message":"Pacote recusado: teste"}})"};
        // Posts for real and then falls into the throw below: the row exists, but the client is
        // told of a lost connection.
        if (GetParam().fault == Fault::AnswerLost)
            send();
        throw erpclient::TransportFailure("a conexão foi perdida");
    });
    TfrmRetProdAcab& screen = include("0001", mesa, "1");

    app->click(*screen.sbtConfirmar);
    ASSERT_EQ(backend.errors().size(), 1);
    EXPECT_TRUE(pending(screen));
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Edit);
    EXPECT_TRUE(screen.sbtConfirmar->enabled());
    EXPECT_TRUE(screen.sbtCancelar->enabled());

    // The same withdrawal is confirmed again with nothing retyped. After AnswerLost the table
    // already holds before + 1 rows and must stay there; in the other two cases this click adds
    // the row. The end is the same for all three.
    app->click(*screen.sbtConfirmar);
    EXPECT_EQ(backend.errors().size(), 1) << backend.lastError().toStdString();
    EXPECT_EQ(withdrawals(), before + 1);
    EXPECT_FALSE(pending(screen));
    EXPECT_EQ(current(screen.cdsRetiProdAcab, "NRCTRLMOVEST"), retProdAcabUnit().stNrRetirada);
}

TEST_F(PostingTest, AFailedCallOfAWithdrawalOutsideTheWindowStillSaysWhyAndStaysPending)
{
    watchCalls([](const QString& method, const auto&) -> std::optional<erpclient::TransportReply> {
        if (method == "ConfirmaProdAcab")
            throw erpclient::TransportFailure("a conexão foi perdida");
        return {};
    });
    TfrmRetProdAcab& screen = listBranch("0001");
    // a company without stock parameters: its branch's "N" forbids no later day when typed,
    // though the window of a posted withdrawal holds it to the processing day
    screen.cdsParamEstoque.emptyDataSet();
    app->click(*screen.sbtIncluir);
    app->focus(*screen.dbdDtMoviEstq);
    // Emptied key by key until no text remains, so the new date is not mixed with digits of the
    // proposed one.
    while (!screen.dbdDtMoviEstq->text().isEmpty())
        app->pressKey(platform::ui::Key::Backspace);
    // Digits alone, without separators, a week after today. The header is filled by hand here
    // because the date goes in before the product, which startWithdrawal does not offer.
    app->typeText(QDate::currentDate().addDays(7).toString("ddMMyyyy"));
    app->typeInto(*screen.dbeProdAcab, mesa);
    app->typeInto(*screen.dbeCdAlmox, "01");
    app->typeInto(*screen.dbeCdLocal, "0101");
    app->typeInto(*screen.medCdTipoReti, "01");
    app->typeInto(*screen.dbQuantidade, "1");
    app->focus(*screen.dbgItens);
    // The later day must have been accepted while typing; otherwise the error counted below could
    // be about the date rather than the lost call.
    ASSERT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();

    app->click(*screen.sbtConfirmar);

    ASSERT_EQ(backend.errors().size(), 1);
    EXPECT_TRUE(backend.lastError().contains("a conexão foi perdida"));
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Edit);
    EXPECT_TRUE(pending(screen));
}

// The third case is named for the message it returns, not for its Fault value; these names appear
// in the test report.
INSTANTIATE_TEST_SUITE_P(
    Faults, LostCallTest,
    testing::Values(LostCallCase{"ConnectionLost", LostCallCase::Fault::ConnectionLost},
                    LostCallCase{"AnswerLost", LostCallCase::Fault::AnswerLost},
                    LostCallCase{"PacketRefused", LostCallCase::Fault::ServerError}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PostingTest, AForcedPostingWhoseAnswerWasLostIsNotPostedAgainByTheRetry)
{
    const int before = withdrawals();
    int confirmations = 0;
    watchCalls(
        [&](const QString& method, const auto& send) -> std::optional<erpclient::TransportReply> {
            // Counts the confirmations and picks the second, the forced one; the first must reach
            // the server normally so that it can ask about the stock.
            if (method != "ConfirmaProdAcab" || ++confirmations != 2)
                return {};
            // The server posts the forced withdrawal before the answer is thrown away, so the row
            // is already there when the clerk sees the error.
            send();
            throw erpclient::TransportFailure("a conexão foi perdida");
        });
    TfrmRetProdAcab& screen = include("0002", cadeira, "2");
    backend.expectQuestion(shortage, Yes);
    backend.expectQuestion(irregularStock, Yes);
    app->click(*screen.sbtConfirmar);
    ASSERT_EQ(backend.errors().size(), 1);
    EXPECT_TRUE(pending(screen));
    // Kept to show that the retry does not add a second row.
    const int posted = withdrawals();
    EXPECT_EQ(posted, before + 1) << "the server posted it; only its answer was lost";

    // the clerk forced it already: the retry is the forced call again, with no question
    app->click(*screen.sbtConfirmar);
    EXPECT_EQ(backend.errors().size(), 1) << backend.lastError().toStdString();
    EXPECT_EQ(withdrawals(), posted);
    EXPECT_FALSE(pending(screen));
    EXPECT_EQ(current(screen.cdsRetiProdAcab, "NRCTRLMOVEST"), retProdAcabUnit().stNrRetirada);
}

TEST_F(PostingTest, AForcedCallLostBeforeTheServerIsAskedForAgainOnceTheClerkChangedTheWithdrawal)
{
    const int before = withdrawals();
    int confirmations = 0;
    watchCalls([&](const QString& method, const auto&) -> std::optional<erpclient::TransportReply> {
        // Thrown without sending: here the forced call never reaches the server, and the count of
        // withdrawals stays as it was.
        if (method == "ConfirmaProdAcab" && ++confirmations == 2)
            throw erpclient::TransportFailure("o servidor recusou a conexão");
        return {};
    });
    TfrmRetProdAcab& screen = include("0002", cadeira, "2");
    backend.expectQuestion(shortage, Yes);
    backend.expectQuestion(irregularStock, Yes);
    app->click(*screen.sbtConfirmar);
    ASSERT_EQ(backend.errors().size(), 1);
    ASSERT_EQ(withdrawals(), before);

    // three Cadeiras are not what the clerk forced: the server is asked, and so is the clerk
    app->typeInto(*screen.dbQuantidade, "3");
    app->focus(*screen.dbgItens);
    backend.expectQuestion(irregularStock, Yes);
    app->click(*screen.sbtConfirmar);

    EXPECT_EQ(backend.errors().size(), 1) << backend.lastError().toStdString();
    EXPECT_EQ(withdrawals(), before + 1);
    EXPECT_FALSE(pending(screen));
    // Two calls for each attempt: plain and forced (lost) for two Cadeiras, then plain and forced
    // for three. A count of 3 would mean that the old consent had been reused for the new
    // quantity.
    EXPECT_EQ(confirmations, 4);
}

TEST_F(PostingTest, AnAlterationCancelledAfterARefusalLeavesTheWithdrawalAsPostedEvenOffline)
{
    bool offline = false;
    watchCalls([&](const QString& method, const auto&) -> std::optional<erpclient::TransportReply> {
        // Once offline is set, whatever posted call is made fails, so the cancellation has to
        // restore the withdrawal from what the client holds.
        if (offline)
            throw erpclient::TransportFailure("o servidor recusou a conexão");
        if (method == "ConfirmaProdAcab")
            return erpclient::TransportReply{500,
                                             R"({"error":{"message":"Pacote recusado: teste"}})"};
        return {};
    });
    TfrmRetProdAcab& screen = listBranch("0001");
    clickRowDated(screen, -3);
    // The posted quantity, noted before the alteration to compare with the row after cancelling.
    const double quantity = screen.cdsRetiProdAcab.fieldByName("QTTOTLANCTO").asFloat();
    app->click(*screen.sbtAlterar);
    app->typeInto(*screen.dbQuantidade, "9");
    app->focus(*screen.dbgItens);
    app->click(*screen.sbtConfirmar);
    ASSERT_EQ(backend.errors().size(), 1);
    ASSERT_TRUE(pending(screen));

    // Set after the refusal, so that the list, the alteration and the refused confirmation still
    // had a working server.
    offline = true;
    backend.expectQuestion("Cancela operação?", Yes);
    app->click(*screen.sbtCancelar);

    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Browse);
    EXPECT_FALSE(pending(screen)) << "nothing of the cancelled change is left to send";
    EXPECT_DOUBLE_EQ(screen.cdsRetiProdAcab.fieldByName("QTTOTLANCTO").asFloat(), quantity);
}

TEST_F(PostingTest, AnItemOnlyAlterationWhoseAnswerWasLostIsPostedOnceByTheRetry)
{
    bool lose = true;
    watchCalls(
        [&](const QString& method, const auto& send) -> std::optional<erpclient::TransportReply> {
            // Works once: the exchange returns true for the first confirmation and false
            // afterwards, so the retry passes through unhindered.
            if (method != "ConfirmaProdAcab" || !std::exchange(lose, false))
                return {};
            send();
            throw erpclient::TransportFailure("a conexão foi perdida");
        });
    TfrmRetProdAcab& screen = listBranch("0001");
    clickRowDated(screen, -3);
    app->click(*screen.sbtAlterar);
    app->focus(*screen.dbgItens);
    // The grid types into its selected column, so the quantity has to be selected before the key
    // is sent.
    screen.dbgItens->setSelectedIndex(screen.dbgItens->columnIndex("QTTOTLANCTO"));
    app->typeText("2");
    app->click(*screen.sbtConfirmar);
    ASSERT_EQ(backend.errors().size(), 1);
    // Asked of the items, since the alteration was made there and pending looks at the header.
    ASSERT_TRUE(screen.cdsItemRetAcab.changeCount() > 0);

    // nothing changed since: the retry is the same call, answered as the server first did
    app->click(*screen.sbtConfirmar);

    EXPECT_EQ(backend.errors().size(), 1) << backend.lastError().toStdString();
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Browse);
    EXPECT_EQ(screen.cdsItemRetAcab.changeCount(), 0);
}

class BrowsePageDeletionTest : public PostingTest {};

TEST_F(BrowsePageDeletionTest, AMesaDeletedFromTheBrowsePageTakesItsOwnLines)
{
    TfrmRetProdAcab& screen = listBranch("0001");
    // the form page shows the Kit of six days ago first
    clickRowDated(screen, -6);
    // Loads the Kit's lines into the item sets. When the Mesa is then chosen on the list page,
    // those sets still hold another withdrawal's lines, and the deletion must not send them as the
    // Mesa's.
    app->click(*screen.tshFormulario);
    app->click(*screen.tshFolhaDados);
    clickRowDated(screen, -3);
    const QString gone = current(screen.cdsRetiProdAcab, "NRCTRLMOVEST");
    // A withdrawal has two postings in the ledger, the exit of the components and the entry of the
    // finished product; both numbers are noted while the row still exists.
    const QString exitPosting = current(screen.cdsRetiProdAcab, "NRLANESTSAID");
    const QString entryPosting = current(screen.cdsRetiProdAcab, "NRLANESTENTR");
    const int before = withdrawals(), lines = ledgerLines();
    // The lines of both postings together: the ledger must shrink by exactly this number, no more
    // and no less.
    const int mesaLines = count(QStringLiteral("SELECT COUNT(*) FROM ITLANCTOEST WHERE CDFILIAL ="
                                               " '0001' AND NRLANCESTQ IN ('%1', '%2')")
                                    .arg(exitPosting, entryPosting));
    // At least a component and the product itself, so that the comparison of the ledger has
    // something to measure.
    ASSERT_GT(mesaLines, 1);

    backend.expectQuestion("Confirma a exclusão do registro?", Yes);
    app->click(*screen.sbtExcluir);

    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
    EXPECT_EQ(withdrawals(), before - 1);
    EXPECT_EQ(ledgerLines(), lines - mesaLines);
    EXPECT_FALSE(screen.cdsRetiProdAcab.locate("NRCTRLMOVEST", gone));
    // The first count covers all branches but the list shows 0001 alone, so after taking off the
    // deleted one the withdrawals of the other branches are subtracted as well.
    EXPECT_EQ(screen.cdsRetiProdAcab.recordCount(), before - 1 -
                                                        count("SELECT COUNT(*) FROM"
                                                              " RETIPRODACAB WHERE"
                                                              " CDFILIAL <> '0001'"));
    EXPECT_EQ(screen.pgcPadrao->activePage(), screen.tshFolhaDados);
    EXPECT_FALSE(pending(screen));
    EXPECT_EQ(screen.cdsItemRetAcab.changeCount(), 0);
}

// Its own suite: the server posts the withdrawal whose number it then leaves out.
class AnswerWithoutNumberTest : public PostingTest {};

TEST_F(AnswerWithoutNumberTest, ASuccessWithoutTheNewNumberIsAFailureThatPostsNothingMore)
{
    watchCalls(
        [](const QString& method, const auto& send) -> std::optional<erpclient::TransportReply> {
            if (method != "ConfirmaProdAcab")
                return {};
            // The server really posts here; its answer is then altered on the way back.
            erpclient::TransportReply reply = send();
            QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
            QJsonArray result = answer.value("result").toArray();
            // Blanks the second value of the result, the new withdrawal's number, and leaves the
            // rest of the answer as the server gave it.
            result[1] = QString();
            answer.insert("result", result);
            reply.body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
            return reply;
        });
    const int before = withdrawals();
    TfrmRetProdAcab& screen = include("0001", mesa, "1");

    app->click(*screen.sbtConfirmar);
    EXPECT_EQ(backend.errors(),
              QStringList{"O servidor não informou o número da retirada lançada."});
    EXPECT_TRUE(pending(screen));
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Edit);

    // the retry is the same request: the server answers it again without posting twice
    app->click(*screen.sbtConfirmar);
    // The watch blanks the number again, so the retry ends in the same error and makes two. The
    // table shows that the withdrawal was stored once.
    EXPECT_EQ(backend.errors().size(), 2);
    EXPECT_EQ(withdrawals(), before + 1);
}

// Deletions have suites of their own: each removes the Mesa of three days ago.
class FormPageDeletionTest : public PostingTest {};

TEST_F(FormPageDeletionTest, AMesaDeletedFromTheFormPageSendsItsLinesToo)
{
    TfrmRetProdAcab& screen = listBranch("0001");
    clickRowDated(screen, -3);
    // On the form page the Mesa's own lines are already loaded when the deletion starts, unlike a
    // deletion from the list page.
    app->click(*screen.tshFormulario);
    const QString exitPosting = current(screen.cdsRetiProdAcab, "NRLANESTSAID");
    const int before = withdrawals();

    backend.expectQuestion("Confirma a exclusão do registro?", Yes);
    app->click(*screen.sbtExcluir);

    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
    EXPECT_EQ(withdrawals(), before - 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ITLANCTOEST WHERE CDFILIAL = '0001' AND"
                                   " NRLANCESTQ = '%1'")
                        .arg(exitPosting)),
              0);
    // With its withdrawal gone the form has nothing to show, so the screen returns to the list
    // page.
    EXPECT_EQ(screen.pgcPadrao->activePage(), screen.tshFolhaDados);
}

// The deletion's call fails; with the server out of reach, the refresh after it fails too.
class FailedDeletionTest : public PostingTest, public testing::WithParamInterface<bool> {};

TEST_P(FailedDeletionTest, ADeletionWhoseCallFailsLeavesTheWithdrawalAsItWas)
{
    const bool serverStaysDown = GetParam();
    bool down = false;
    watchCalls([&](const QString& method, const auto&) -> std::optional<erpclient::TransportReply> {
        // The confirmation itself fails in both variants. With the parameter true, the flag it
        // sets makes the later calls fail as well, so the list cannot be read again; with false,
        // the refresh works.
        if (method == "ConfirmaProdAcab" || (down && serverStaysDown)) {
            down = true;
            throw erpclient::TransportFailure("a conexão foi perdida");
        }
        return {};
    });
    TfrmRetProdAcab& screen = listBranch("0001");
    clickRowDated(screen, -3);
    const QString kept = current(screen.cdsRetiProdAcab, "NRCTRLMOVEST");
    const int rows = screen.cdsRetiProdAcab.recordCount();

    backend.expectQuestion("Confirma a exclusão do registro?", Yes);
    app->click(*screen.sbtExcluir);

    // Exactly one error even when the refresh fails too: the clerk is told of the deletion's
    // failure once, not twice.
    ASSERT_EQ(backend.errors().size(), 1);
    EXPECT_TRUE(backend.lastError().contains("a conexão foi perdida"));
    // The row removed for the deletion must be back and current again, whether it came from a
    // refresh or from the client's own data.
    EXPECT_EQ(screen.cdsRetiProdAcab.recordCount(), rows);
    EXPECT_EQ(current(screen.cdsRetiProdAcab, "NRCTRLMOVEST"), kept);
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Browse);
    EXPECT_FALSE(pending(screen));
    EXPECT_EQ(screen.cdsRetiProdAcab.changeCount(), 0) << "no removal left to go with a later call";
    EXPECT_EQ(screen.cdsItemRetAcab.changeCount(), 0);
    EXPECT_EQ(screen.cdsItemAcabado.changeCount(), 0);
    EXPECT_TRUE(retProdAcabUnit().boDelete);
}

// False is the failure of the single call, true the server that stays out of reach.
INSTANTIATE_TEST_SUITE_P(Server, FailedDeletionTest, testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "OutOfReach" : "CallFailsAlone");
                         });

// A suite apart for the failed deletion whose refresh is answered with an error instead of being
// lost.
class RefusedRefreshDeletionTest : public PostingTest {};

TEST_F(RefusedRefreshDeletionTest, TheCallsOwnErrorIsShownWhenTheRefreshAfterItIsRefusedToo)
{
    bool deleting = false;
    watchCalls([&](const QString& method, const auto&) -> std::optional<erpclient::TransportReply> {
        if (method == "ConfirmaProdAcab") {
            deleting = true;
            throw erpclient::TransportFailure("a conexão foi perdida");
        }
        // Lets the first reading of the list pass and refuses the one after the deletion. Being a
        // proper answer with a message, it takes another path than a lost connection, and that
        // message must not replace the deletion's own.
        if (method == "GetRetiProdAcab" && deleting)
            return erpclient::TransportReply{
                422, R"({"error":{"message":"Filial 0001 em manutenção."}})"};
        return {};
    });
    TfrmRetProdAcab& screen = listBranch("0001");
    clickRowDated(screen, -3);
    backend.expectQuestion("Confirma a exclusão do registro?", Yes);
    app->click(*screen.sbtExcluir);

    // The errors are joined because the refresh's refusal may be shown too; what matters is that
    // the cause of the failed deletion is among them.
    EXPECT_TRUE(backend.errors().join('|').contains("a conexão foi perdida"))
        << backend.errors().join('|').toStdString();
    EXPECT_EQ(screen.cdsRetiProdAcab.changeCount(), 0);
}

class ConsumedDeletionTest : public PostingTest {};

TEST_F(ConsumedDeletionTest, AConsumedMesaCannotBeDeletedWhereStockMayNotGoNegative)
{
    TfrmRetProdAcab& screen = listBranch("0001");
    clickRowDated(screen, -3);
    const QString kept = current(screen.cdsRetiProdAcab, "NRCTRLMOVEST");
    const int rows = screen.cdsRetiProdAcab.recordCount(), before = withdrawals();
    // Done after the list was read, as a sale made meanwhile would be. Deleting the Mesa would now
    // take it out of a stock of 0 and leave it negative.
    consumeFinishedProduct("0001", "000030");

    backend.expectQuestion("Confirma a exclusão do registro?", Yes);
    app->click(*screen.sbtExcluir);

    EXPECT_EQ(backend.errors(),
              QStringList{"A confirmação da operação faria com que a posição de estoque de alguns "
                          "itens se tornasse irregular. Operação bloqueada."});
    // Branch 0001 does not admit negative stock, so forcing is not offered and the withdrawal, its
    // lines and the current row stay as they were.
    EXPECT_EQ(withdrawals(), before);
    EXPECT_EQ(screen.cdsRetiProdAcab.recordCount(), rows);
    EXPECT_EQ(current(screen.cdsRetiProdAcab, "NRCTRLMOVEST"), kept);
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), RecordState::Browse);
    EXPECT_FALSE(pending(screen));
    EXPECT_EQ(screen.cdsItemRetAcab.changeCount(), 0);
    EXPECT_EQ(screen.cdsItemAcabado.changeCount(), 0);
    EXPECT_FALSE(screen.cdsItemRetAcab.isEmpty());
    EXPECT_TRUE(screen.sbtVisualizaErros->enabled());

    // a new withdrawal does not carry the refused removals along
    app->click(*screen.sbtIncluir);
    // A removal still logged in the items would be sent with the next withdrawal confirmed, so the
    // new record has to start without changes.
    EXPECT_EQ(screen.cdsItemRetAcab.changeCount(), 0);
}

// The same situation in a branch that admits negative stock: there the clerk is asked, and the
// deletion goes through. It shares the suite with the case above without disturbing it, since the
// branch and the product are different.
TEST_F(ConsumedDeletionTest, AConsumedBanquetaIsDeletedWhenTheClerkForcesIt)
{
    TfrmRetProdAcab& screen = listBranch("0002");
    clickRowDated(screen, -2);
    const int before = withdrawals();
    consumeFinishedProduct("0002", "000034");

    backend.expectQuestion("Confirma a exclusão do registro?", Yes);
    backend.expectQuestion(irregularStock, Yes);
    app->click(*screen.sbtExcluir);

    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
    EXPECT_EQ(withdrawals(), before - 1);
    // The goods had already left, so taking back their entry brings the balance below zero.
    EXPECT_LT(stockOf("0002", "000034"), 0);
    EXPECT_FALSE(pending(screen));
}

// Its own suite: it takes negative stock away from Campinas.
class BranchRuleChangeDeletionTest : public PostingTest {};

TEST_F(BranchRuleChangeDeletionTest, AForcedDeletionRefusedByTheBranchsOwnRuleSaysWhy)
{
    int deletions = 0;
    watchCalls([&](const QString& method, const auto&) {
        // The second call is the forced deletion. The branch's permission is withdrawn just before
        // it, after the plain call has led to the offer to force.
        if (method == "ConfirmaProdAcab" && ++deletions == 2)
            QSqlQuery(database).exec(
                "UPDATE PARAMFILIAL SET IDPERMESTNEG = 'N' WHERE CDFILIAL = '0002'");
        return std::optional<erpclient::TransportReply>();
    });
    TfrmRetProdAcab& screen = listBranch("0002");
    clickRowDated(screen, -2);
    const QString kept = current(screen.cdsRetiProdAcab, "NRCTRLMOVEST");
    const int before = withdrawals();
    consumeFinishedProduct("0002", "000034");

    backend.expectQuestion("Confirma a exclusão do registro?", Yes);
    backend.expectQuestion(irregularStock, Yes);
    app->click(*screen.sbtExcluir);

    // The refusal arrives as an error with its reason, and the checks after it show that the
    // withdrawal is still stored, still current and without changes waiting to be sent.
    EXPECT_EQ(backend.errors(),
              QStringList{"A confirmação da operação faria com que a posição de estoque de alguns"
                          " itens se tornasse irregular. Operação bloqueada."});
    EXPECT_EQ(withdrawals(), before);
    EXPECT_EQ(current(screen.cdsRetiProdAcab, "NRCTRLMOVEST"), kept);
    EXPECT_FALSE(pending(screen));
}

} // namespace
