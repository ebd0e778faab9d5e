/*
 * Drives the finished-product filter dialog by keys and clicks and checks what it shows, what it
 * asks the server and what it leaves behind for the entry screen. The fixture puts a fault
 * injector and a call recorder around the HTTP transport, so a test can read the requests made and
 * schedule a failure. The dialog is modal and opens while the branch is being chosen, so
 * leaveBranch queues the user's work first and the tests copy what they need into locals before
 * the dialog closes. Three parameter tables cover the date and product filters, the product check
 * and server errors; the other tests follow the dialog through its buttons, repeated showings and
 * layout.
 */
#include "Cli_Est59100/FiltroProdAcabUnit.h"
#include "Cli_Est59100/TfrmFiltroProdAcab.h"
#include "ModuleFixture.h"
#include "RecordingTransport.h"
#include "erpclient/HttpTransport.h"
#include "erpclient/testing/FaultInjectingTransport.h"
#include "platform/data/WireValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace {

using erpclient::TDateEditPlus;
using platform::ui::Form;
namespace Key = platform::ui::Key;

/// The user's view of the filter dialog: leaving the branch panel opens it, the work is done
/// inside it through the application, as a clerk would.
class FilterDialogTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        // Installed after the base SetUp, so transports made from here on are wrapped. The lambda
        // holds its own copies of the two shared pointers and does not refer to the fixture.
        erpclient::setTransportFactory([calls = calls, plan = plan](
                                           const QString& host, int port, const QString& token,
                                           const erpclient::TransportTimeouts& timeouts) {
            // The recorder is the outermost layer: a request that the injector turns into a
            // failure is still listed, which the fault tests rely on when they count calls.
            return std::make_unique<RecordingTransport>(
                std::make_unique<erpclient::testing::FaultInjectingTransport>(
                    std::make_unique<erpclient::HttpTransport>(host, port, token, timeouts), plan),
                calls);
        });
        // The tests count days from the session's processing date and not from the clock, so an
        // offset such as -3 meets the same seeded withdrawal whatever day the tests run.
        today = erpclient::session().DataProc(QStringLiteral("0001")).date();
    }

    void TearDown() override
    {
        ModuleTest::TearDown();
        // Replaces the wrapping factory once the base has finished, so the next test does not
        // record into this test's list.
        erpclient::setTransportFactory({});
    }

    using DialogWork = std::function<void(TfrmFiltroProdAcab&)>;

    /// Leaves the branch panel with the branch typed; the filter dialog opens and `work` is
    /// what the user does in it before it closes.
    void leaveBranch(TfrmRetProdAcab& screen, const QString& branch, DialogWork work)
    {
        // Queued before the branch is chosen, because the dialog opens and closes within
        // chooseBranch. The cast is to a reference, so a different form under that name throws
        // instead of passing unnoticed. The returned modal result is whatever the user's last
        // click or key left in the dialog.
        backend.expectModal(QStringLiteral("frmFiltroProdAcab"), [work](Form& form) {
            auto& dialog = dynamic_cast<TfrmFiltroProdAcab&>(form);
            work(dialog);
            return dialog.modalResult();
        });
        chooseBranch(screen, branch);
    }

    // Blanks the input by key presses, so its own change handling runs as it would for a user. The
    // input must accept Backspace, since the loop ends only when the text is empty.
    void clear(platform::ui::Edit& input)
    {
        app->focus(input);
        while (!input.text().isEmpty())
            app->pressKey(Key::Backspace);
    }

    // Leaves the focus in the product input, so the check made on leaving it has not run yet; the
    // caller decides what triggers it. An empty code just blanks the input.
    void enterProduct(TfrmFiltroProdAcab& dialog, const QString& code)
    {
        clear(*dialog.medProcAcab);
        app->typeText(code);
    }

    // Types eight digits without separators, 5 March 2024 being 05032024. No date leaves the input
    // blank. The focus stays here, so the input is not left until the caller moves on.
    void enterDate(TDateEditPlus& input, std::optional<QDate> date)
    {
        clear(input);
        if (date)
            app->typeText(date->toString(QStringLiteral("ddMMyyyy")));
    }

    // Matches the method name without regard to case and keeps the order of the calls. A method
    // that was not called gives an empty list.
    QList<ServerCall> callsOf(const QString& method) const
    {
        QList<ServerCall> found;
        for (const ServerCall& call : *calls)
            if (call.method.compare(method, Qt::CaseInsensitive) == 0)
                found.append(call);
        return found;
    }

    // Walks the record set with its own cursor and leaves it on the last row, so anything that
    // depends on the current record has to be read before this.
    static QStringList codesListed(TfrmRetProdAcab& screen)
    {
        QStringList codes;
        auto& list = screen.cdsRetiProdAcab;
        for (int row = 0; row < list.recordCount(); ++row) {
            list.moveTo(row);
            codes << list.fieldByName("CDARVPROD").asString();
        }
        return codes;
    }

    // Shared with the transports through the factory's captures: they append to the list and the
    // tests read the same one. Each test has its own fixture and so begins with no calls.
    std::shared_ptr<QList<ServerCall>> calls = std::make_shared<QList<ServerCall>>();
    std::shared_ptr<erpclient::testing::FaultPlan> plan =
        std::make_shared<erpclient::testing::FaultPlan>();
    QDate today; ///< processing date of the session's branch 0001
};

// ---- inputs -> list request and message -------------------------------------------------

struct FilterCase {
    // Becomes the end of the generated test name, so it must be unique within its table and hold
    // only letters, digits and underscores.
    const char* name;
    QString branch;
    QString product;
    std::optional<int> firstDay, lastDay; ///< days from the processing date; none = blank
    // what the user should get
    QString error;      ///< empty: confirmed
    QString focusAfter; ///< where a refusal leaves the focus
    // Arguments 0, 3 and 5 of GetRetiProdAcab. "T" asks for everything: for a blank product, for
    // two blank dates and for a branch without a segment. With dates given, the second of them is
    // an empty text.
    QString sentProduct, sentAllDates, sentSegment;
    QStringList listed; ///< tree codes of the withdrawals listed, in order
};

// Leaves error and focusAfter empty, which is what sends the test down its confirmed path.
FilterCase listed(const char* name, const QString& branch, const QString& product,
                  std::optional<int> first, std::optional<int> last, const QString& sentProduct,
                  const QString& sentAllDates, const QString& sentSegment, const QStringList& codes)
{
    return {name, branch,      product,      first,       last, {},
            {},   sentProduct, sentAllDates, sentSegment, codes};
}

// Fixes branch 0001 and a blank product, so the dates alone can cause the refusal. The expected
// arguments stay empty because no request may go out.
FilterCase refused(const char* name, std::optional<int> first, std::optional<int> last,
                   const QString& error, const QString& focus)
{
    return {name, QStringLiteral("0001"), {}, first, last, error, focus, {}, {}, {}, {}};
}

// Found by GoogleTest through the argument's type; failures then show the case's name instead of
// the bytes of the struct.
void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

// Tree codes without the dots of the picture 99.999.9999: 030010001 is 03.001.0001. The first two
// are products of branch 0001's segment, the third is not.
const QString mesa = QStringLiteral("030010001");
const QString kit = QStringLiteral("030010006");
const QString banqueta = QStringLiteral("030010005");

class FilterInputsTest : public FilterDialogTest, public testing::WithParamInterface<FilterCase> {};

// The error and call lists only grow, so both are sampled between leaving the inputs and clicking
// the confirm button. Without the samples, a message or request that came too early would look
// like the work of the confirmation.
TEST_P(FilterInputsTest, ConfirmSendsTheRequestOrShowsWhyNot)
{
    const FilterCase& c = GetParam();
    TfrmRetProdAcab& screen = openScreen();
    QStringList errorsBeforeConfirm;
    QString focusAfterConfirm;
    int requestsBeforeConfirm = 0;

    // Capturing locals by reference works because the lambda runs inside leaveBranch, while they
    // are still alive.
    leaveBranch(screen, c.branch, [&](TfrmFiltroProdAcab& dialog) {
        enterProduct(dialog, c.product);
        // Turns an offset into a date and keeps a missing one missing: with -12 it gives the day
        // twelve days before the processing date.
        auto dayOf = [this](std::optional<int> offset) -> std::optional<QDate> {
            return offset ? std::optional<QDate>(today.addDays(*offset)) : std::nullopt;
        };
        enterDate(*dialog.depLancIni, dayOf(c.firstDay));
        enterDate(*dialog.depLancFim, dayOf(c.lastDay));
        app->focus(*dialog.medProcAcab); // leaves the last date too
        errorsBeforeConfirm = backend.errors();
        requestsBeforeConfirm = int(callsOf("GetRetiProdAcab").size());

        app->click(*dialog.sbtConfirma);
        // Read before the dialog closes, since closing it moves the focus to the entry screen.
        focusAfterConfirm = focusedName(*app);
        // A refused confirmation leaves the dialog open, and it has to be cancelled for the modal
        // showing to end. After an accepted one it is already closed.
        if (dialog.visible())
            app->click(*dialog.sbtCancel);
    });

    EXPECT_TRUE(errorsBeforeConfirm.isEmpty())
        << "leaving the inputs says nothing: " << errorsBeforeConfirm.join('\n').toStdString();
    EXPECT_EQ(requestsBeforeConfirm, 0);
    const QList<ServerCall> requests = callsOf("GetRetiProdAcab");
    // For a refusal the message must be the only one, nothing may reach the server and the entry
    // screen must stay without a list.
    if (!c.error.isEmpty()) {
        EXPECT_EQ(backend.errors(), QStringList{c.error});
        EXPECT_EQ(focusAfterConfirm, c.focusAfter);
        EXPECT_TRUE(requests.isEmpty());
        EXPECT_FALSE(filtroProdAcabUnit().boConfirma);
        EXPECT_FALSE(screen.cdsRetiProdAcab.active());
        EXPECT_EQ(focusedName(*app), "medCdFilial")
            << "an unconfirmed filter returns to the branch";
        return;
    }

    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
    EXPECT_TRUE(filtroProdAcabUnit().boConfirma);
    // Stops the test here when the count is wrong, because the next line takes the first request
    // and an empty list has none.
    ASSERT_EQ(requests.size(), 1);
    const QJsonArray args = requests.first().args;
    ASSERT_EQ(args.size(), 7);
    EXPECT_EQ(args[0].toString(), c.sentProduct);
    const QDateTime first = platform::data::fromWire(args[1]).toDateTime();
    const QDateTime last = platform::data::fromWire(args[2]).toDateTime();
    // A blank input is expected to arrive as a null date, which is what an invalid date-time
    // yields and what QDate() compares equal to.
    EXPECT_EQ(first.date(), c.firstDay ? today.addDays(*c.firstDay) : QDate());
    EXPECT_EQ(last.date(), c.lastDay ? today.addDays(*c.lastDay) : QDate());
    EXPECT_EQ(args[3].toString(), c.sentAllDates);
    EXPECT_EQ(args[4].toString(), c.branch);
    EXPECT_EQ(args[5].toString(), c.sentSegment);
    EXPECT_EQ(args[6].toString(), "3") << "levels of the picture 99.999.9999";
    EXPECT_EQ(filtroProdAcabUnit().stProduto, c.sentProduct);

    EXPECT_EQ(codesListed(screen), c.listed);
    EXPECT_EQ(screen.cdsRetiProdAcab.changeCount(), 0) << "loading is not editing";
    EXPECT_EQ(screen.medCdFilial->text(), c.branch);
    EXPECT_NE(focusedName(*app), "medCdFilial");
}

// Branch 0001 has a Mesa withdrawal on day -10, another on day -3 and a Kit between them in the
// list. Days -12 to -1 catch both Mesas, -7 to -2 drop the older one, and -3 to -3 still finds the
// later one, so both ends of the range are included.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterInputsTest,
    testing::Values(
        listed("NoProductAndNoDatesListsEveryWithdrawal", "0001", {}, {}, {}, "T", "T", "IND",
               {mesa, kit, mesa}),
        listed("OneProductInARange", "0001", mesa, -12, -1, mesa, "", "IND", {mesa, mesa}),
        listed("ARangeOfEveryProduct", "0001", {}, -7, -2, "T", "", "IND", {kit, mesa}),
        listed("TheSameDayAtBothEnds", "0001", {}, -3, -3, "T", "", "IND", {mesa}),
        listed("TheProcessingDayAsTheDialogOffersIt", "0001", {}, 0, 0, "T", "", "IND", {}),
        listed("ABranchWithoutSegmentSendsAllSegments", "0002", {}, {}, {}, "T", "T", "T",
               {kit, banqueta}),
        refused("FirstDateWithoutLastDate", -5, {}, "Data final deve ser informada.", "depLancFim"),
        refused("LastDateWithoutFirstDate", {}, -5, "Data inicial deve ser informada.",
                "depLancIni"),
        refused("LastDateBeforeFirstDate", -2, -5,
                "Data final deve ser igual ou maior que a data inicial.", "depLancFim")),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the product input -------------------------------------------------------------------

struct ProductCase {
    const char* name;
    QString code;
    QString nameShown; ///< empty: refused
};

void PrintTo(const ProductCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProductInputTest : public FilterDialogTest,
                         public testing::WithParamInterface<ProductCase> {};

// The product is checked when the focus leaves its input. Name and focus are sampled before Cancel
// is clicked, so they show the result of that check and not of the closing.
TEST_P(ProductInputTest, LeavingTheProductChecksItsComposition)
{
    const ProductCase& c = GetParam();
    TfrmRetProdAcab& screen = openScreen();
    QString focusAfterLeaving, nameShown;

    leaveBranch(screen, "0001", [&](TfrmFiltroProdAcab& dialog) {
        enterProduct(dialog, c.code);
        app->focus(*dialog.depLancIni);
        focusAfterLeaving = focusedName(*app);
        nameShown = dialog.edtProdAcab->text();
        app->click(*dialog.sbtCancel);
    });

    // Counted after the dialog has closed. In the refused cases the focus is still on the product
    // when Cancel is clicked, so a single call also shows that cancelling does not repeat the
    // check.
    ASSERT_EQ(callsOf("GetProdAcab").size(), 1);
    const QJsonArray args = callsOf("GetProdAcab").first().args;
    EXPECT_EQ(args[0].toString(), c.code);
    EXPECT_EQ(args[1].toString(), "3");
    EXPECT_EQ(args[2].toString(), "0001");
    EXPECT_EQ(args[3].toString(), "IND");
    EXPECT_EQ(nameShown, c.nameShown);
    if (c.nameShown.isEmpty()) {
        // A raw material, a product of another segment and an unknown code all end in this same
        // message, with the focus kept on the product.
        EXPECT_EQ(backend.errors(), QStringList{"Produto não possui composição."});
        EXPECT_EQ(focusAfterLeaving, "medProcAcab");
    } else {
        EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
        EXPECT_EQ(focusAfterLeaving, "depLancIni");
    }
}

// The last digits decide little here; the segment does. Banqueta is refused because branch 0001
// sends "IND", while branch 0002 sends "T" and has it among its withdrawals.
INSTANTIATE_TEST_SUITE_P(
    Products, ProductInputTest,
    testing::Values(ProductCase{"FinishedProductShowsItsName", mesa, "Mesa de escritório 120 cm"},
                    ProductCase{"RawMaterialHasNoComposition", "010010001", {}},
                    ProductCase{"FinishedProductOfAnotherSegment", banqueta, {}},
                    ProductCase{"UnknownCode", "999999999", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilterDialogTest, LookupListsTheFinishedProductsAndTakesThePick)
{
    TfrmRetProdAcab& screen = openScreen();
    QStringList offered;
    QString maskOfCode, codeTaken, nameTaken, nameAfterTyping;
    leaveBranch(screen, "0001", [&](TfrmFiltroProdAcab& dialog) {
        // Rows count from zero, so this takes the second product, 030010002. It must be queued
        // before the click, which opens the list and waits for the choice.
        backend.expectPick(1);
        app->click(*dialog.btnProdAcab);
        for (int row = 0; row < dialog.cdsProdAcabado.recordCount(); ++row) {
            dialog.cdsProdAcabado.moveTo(row);
            offered << dialog.cdsProdAcabado.fieldByName("CDARVPROD").asString();
        }
        maskOfCode = dialog.cdsProdAcabado.fieldByName("CDARVPROD").def().editMask;
        // Read after the walk has moved the record set to its last row; it is still the picked
        // code, so the input does not follow the cursor.
        codeTaken = dialog.medProcAcab->text();
        nameTaken = dialog.edtProdAcab->text();
        app->focus(*dialog.medProcAcab);
        // One key is enough: the name belongs to the complete code, and with a digit gone it no
        // longer describes what is typed.
        app->pressKey(Key::Backspace);
        nameAfterTyping = dialog.edtProdAcab->text();
        app->click(*dialog.sbtCancel);
    });

    const QJsonArray args = callsOf("GetProdAcab").first().args;
    EXPECT_EQ(args[0].toString(), "") << "every finished product";
    // 030010005 is the gap in the run from 1 to 8: it belongs to another segment and is not
    // offered.
    EXPECT_EQ(offered, (QStringList{mesa, "030010002", "030010003", "030010004", kit, "030010007",
                                    "030010008"}))
        << "products of the branch's segment with a composition";
    EXPECT_EQ(maskOfCode, erpclient::session().DBPict(0));
    EXPECT_EQ(codeTaken, "030010002");
    EXPECT_EQ(nameTaken, "Cadeira estofada");
    EXPECT_EQ(nameAfterTyping, "") << "changing the code blanks the name";
}

// ---- cancel, showings and the entry screen -----------------------------------------------

TEST_F(FilterDialogTest, CancelRestoresTheDatesKeepsTheProductAndIsNotConfirmed)
{
    TfrmRetProdAcab& screen = openScreen();
    // The first showing is confirmed so that boConfirma is true beforehand; otherwise finding it
    // false after the second showing would prove nothing.
    leaveBranch(screen, "0001",
                [&](TfrmFiltroProdAcab& dialog) { app->click(*dialog.sbtConfirma); });
    ASSERT_TRUE(filtroProdAcabUnit().boConfirma);

    app->focus(*screen.medCdFilial); // back into the branch panel, then out again
    leaveBranch(screen, "0001", [&](TfrmFiltroProdAcab& dialog) {
        enterProduct(dialog, kit);
        // One date is moved and the other blanked, so both kinds of change are seen to be undone.
        // The product is changed as well, and that change is expected to stay.
        enterDate(*dialog.depLancIni, today.addDays(-30));
        enterDate(*dialog.depLancFim, {});
        app->click(*dialog.sbtCancel);
    });

    // The dialog can be read after it has closed, because the unit's pointer keeps referring to
    // the same object between showings.
    TfrmFiltroProdAcab& dialog = *filtroProdAcabUnit().frmFiltroProdAcab;
    EXPECT_FALSE(filtroProdAcabUnit().boConfirma) << "each showing starts unconfirmed";
    EXPECT_EQ(dialog.depLancIni->GetDate(), today);
    EXPECT_EQ(dialog.depLancFim->GetDate(), today);
    EXPECT_EQ(dialog.medProcAcab->text(), kit);
    EXPECT_EQ(dialog.edtProdAcab->text(), "Kit de fixação M8");
    EXPECT_EQ(callsOf("GetRetiProdAcab").size(), 1) << "only the first showing asked for the list";
    // The first, confirmed showing had opened the list; the second one ends without it.
    EXPECT_FALSE(screen.cdsRetiProdAcab.active());
    EXPECT_EQ(focusedName(*app), "medCdFilial");
    EXPECT_FALSE(dialog.visible());
}

TEST_F(FilterDialogTest, EnterMovesOnAndConfirmsOnTheLastInput)
{
    TfrmRetProdAcab& screen = openScreen();
    QStringList walk;
    leaveBranch(screen, "0001", [&](TfrmFiltroProdAcab& dialog) {
        enterProduct(dialog, kit);
        // Starting on the product, the first Enter goes to the first date, the second to the last
        // date and the third confirms. The loop also stops as soon as the dialog closes.
        for (int i = 0; i < 3 && dialog.visible(); ++i) {
            app->pressKey(Key::Enter);
            walk << focusedName(*app);
        }
    });

    // The third entry is left out, because by then the dialog may have closed and the focus
    // belongs to the entry screen.
    EXPECT_EQ(walk.mid(0, 2), (QStringList{"depLancIni", "depLancFim"}));
    EXPECT_TRUE(filtroProdAcabUnit().boConfirma) << "Enter on the last date confirms";
    EXPECT_EQ(callsOf("GetRetiProdAcab").size(), 1);
    EXPECT_TRUE(screen.cdsRetiProdAcab.active());
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
}

TEST_F(FilterDialogTest, TabReachesTheButtonsAndEnterPressesThem)
{
    TfrmRetProdAcab& screen = openScreen();
    QStringList walk;
    leaveBranch(screen, "0001", [&](TfrmFiltroProdAcab& dialog) {
        app->focus(*dialog.depLancFim);
        // From the last date, Tab goes to the confirm button, to the cancel button and then wraps
        // round to the product.
        for (int i = 0; i < 3; ++i) {
            app->pressKey(Key::Tab);
            walk << focusedName(*app);
        }
        // Steps back over the wrap, from the product to the cancel button.
        app->pressKey(Key::Tab, platform::ui::ShiftState::withShift());
        app->pressKey(Key::Enter); // on Cancelar
    });

    EXPECT_EQ(walk, (QStringList{"sbtConfirma", "sbtCancel", "medProcAcab"}));
    EXPECT_FALSE(filtroProdAcabUnit().boConfirma);
    EXPECT_TRUE(callsOf("GetRetiProdAcab").isEmpty());
    TfrmFiltroProdAcab& dialog = *filtroProdAcabUnit().frmFiltroProdAcab;
    EXPECT_FALSE(dialog.visible());
    EXPECT_EQ(dialog.activeControl(), dialog.medProcAcab) << "the next showing starts there";
}

TEST_F(FilterDialogTest, EntriesOutliveTheEntryScreenAndServeTheNextOne)
{
    TfrmRetProdAcab& first = openScreen();
    leaveBranch(first, "0001", [&](TfrmFiltroProdAcab& dialog) {
        enterProduct(dialog, mesa);
        enterDate(*dialog.depLancIni, today.addDays(-5));
        enterDate(*dialog.depLancFim, today.addDays(-1));
        app->click(*dialog.sbtConfirma);
    });
    // Kept to compare addresses later: equal pointers mean that the second screen is served by the
    // same dialog and not by a new one with copied entries.
    TfrmFiltroProdAcab* made = filtroProdAcabUnit().frmFiltroProdAcab;
    app->closeForm(first);
    ASSERT_EQ(filtroProdAcabUnit().frmFiltroProdAcab, made)
        << "closing the screen keeps the dialog";

    TfrmRetProdAcab& second = openScreen();
    QString product, productName;
    QDate firstDay, lastDay;
    leaveBranch(second, "0001", [&](TfrmFiltroProdAcab& dialog) {
        // Read before anything is typed, so these are the entries left by the first screen.
        product = dialog.medProcAcab->text();
        productName = dialog.edtProdAcab->text();
        firstDay = dialog.depLancIni->GetDate();
        lastDay = dialog.depLancFim->GetDate();
        app->click(*dialog.sbtConfirma);
    });

    EXPECT_EQ(filtroProdAcabUnit().frmFiltroProdAcab, made) << "made once per module load";
    EXPECT_EQ(product, mesa);
    EXPECT_EQ(productName, "Mesa de escritório 120 cm");
    EXPECT_EQ(firstDay, today.addDays(-5));
    EXPECT_EQ(lastDay, today.addDays(-1));
    // Days -5 to -1 leave out the Mesa of day -10, so of the two only the one of day -3 is listed.
    EXPECT_EQ(codesListed(second), QStringList{mesa}) << "the list goes to the screen open now";
    // The filter is taken from the dialog's entries after it has closed, which is how a later
    // refresh can ask for the same list again.
    const WithdrawalListFilter filter = made->listFilter();
    EXPECT_EQ(filter.produto, mesa);
    EXPECT_EQ(filter.dtInicial.date(), today.addDays(-5));
    EXPECT_EQ(filter.dtFinal.date(), today.addDays(-1));
    EXPECT_EQ(filter.todasDatas, "");
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
}

TEST_F(FilterDialogTest, BlankEntriesAskTheRefreshForEverything)
{
    TfrmRetProdAcab& screen = openScreen();
    leaveBranch(screen, "0001", [&](TfrmFiltroProdAcab& dialog) {
        enterDate(*dialog.depLancIni, {});
        enterDate(*dialog.depLancFim, {});
        app->click(*dialog.sbtConfirma);
    });

    // With nothing entered, the product becomes "T", the dates are invalid and the all-dates mark
    // is "T", the same values that the confirmed request carries.
    const WithdrawalListFilter filter = filtroProdAcabUnit().frmFiltroProdAcab->listFilter();
    EXPECT_EQ(filter.produto, "T");
    EXPECT_FALSE(filter.dtInicial.isValid());
    EXPECT_FALSE(filter.dtFinal.isValid());
    EXPECT_EQ(filter.todasDatas, "T");
}

TEST_F(FilterDialogTest, ShowsItsCaptionControlsFieldsAndMessages)
{
    TfrmRetProdAcab& screen = openScreen();
    QStringList tabStops;
    leaveBranch(screen, "0001", [&](TfrmFiltroProdAcab& dialog) {
        // Collected in tab order. The lookup button and the read-only name are absent from the
        // expected list, so Tab passes them by.
        for (const platform::ui::Control* control : dialog.tabStops())
            tabStops << control->name();
        app->click(*dialog.sbtCancel);
    });

    TfrmFiltroProdAcab& dialog = *filtroProdAcabUnit().frmFiltroProdAcab;
    EXPECT_EQ(dialog.caption(), "Filtro Produto Acabado");
    EXPECT_EQ(dialog.lblCodTela->caption(), "EST59100");
    EXPECT_EQ(tabStops,
              (QStringList{"medProcAcab", "depLancIni", "depLancFim", "sbtConfirma", "sbtCancel"}));
    EXPECT_EQ(dialog.grbDados->parent(), dialog.grbFiltroPadrao);
    EXPECT_EQ(dialog.GroupBox1->parent(), dialog.grbFiltroPadrao);
    EXPECT_EQ(dialog.medProcAcab->parent(), dialog.grbDados);
    EXPECT_EQ(dialog.depLancFim->parent(), dialog.GroupBox1);
    EXPECT_EQ(dialog.medProcAcab->mask().source(), erpclient::session().DBPict(0));
    EXPECT_TRUE(dialog.edtProdAcab->readOnly());
    EXPECT_EQ(dialog.btnProdAcab->Title, "Produto Acabado");
    EXPECT_EQ(dialog.btnProdAcab->EmptyError, "Não há produto com composição cadastrado.");
    EXPECT_EQ(dialog.btnProdAcab->hint(), "Pesquisar");
    for (const char* label : {"lblProdAcab", "lblLancIni", "lblLancFim"})
        EXPECT_TRUE(dialog.find<platform::ui::Label>(QString::fromLatin1(label))) << label;
    EXPECT_EQ(dialog.lblLancIni->caption(), "Data Inicial");
    EXPECT_EQ(dialog.lblLancFim->caption(), "Data Final");

    struct FieldShape {
        const char* name;
        int size;
        const char* label; ///< nullptr: not shown
    };
    // Compared by position, so the order of the fields is checked along with their shape.
    const FieldShape fields[] = {{"CDARVPROD", 20, "Código"}, {"NMPRODUTO", 50, "Nome"},
                                 {"CDPRODUTO", 10, nullptr},  {"SGUNIDADE", 10, "UN"},
                                 {"VRFATOCONV", 0, nullptr},  {"CDPRODESTO", 10, nullptr}};
    // Must hold before the loop, which indexes both the table and the record set up to six.
    ASSERT_EQ(dialog.cdsProdAcabado.fieldCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(fields[i].name);
        const platform::data::FieldDef& def = dialog.cdsProdAcabado.field(i).def();
        EXPECT_EQ(def.name, fields[i].name);
        EXPECT_EQ(def.size, fields[i].size);
        EXPECT_EQ(def.visible, fields[i].label != nullptr);
        if (fields[i].label) {
            // The label is compared as UTF-8 because "Código" has an accented letter. Hidden
            // fields have no label to compare.
            EXPECT_EQ(def.label, QString::fromUtf8(fields[i].label));
        }
    }

    EXPECT_EQ(dialog.msgPadrao.Messages.size(), 4);
    EXPECT_EQ(dialog.msgPadrao.Msg("dtfinal_INV"),
              "Data final deve ser igual ou maior que a data inicial.");
    EXPECT_EQ(dialog.msgPadrao.Msg("Prod_Comp"), "Produto não possui composição.");
    EXPECT_EQ(dialog.msgPadrao.Msg("DtFinal_inf"), "Data final deve ser informada.");
    EXPECT_EQ(dialog.msgPadrao.Msg("DtInicial_inf"), "Data inicial deve ser informada.");
}

// ---- server faults -----------------------------------------------------------------------

struct FaultCase {
    const char* name;
    QString typed; ///< product typed before the action, if any
    // Receives only the dialog, so each action reaches the application through it and the table
    // can be built before any fixture exists.
    std::function<void(TfrmFiltroProdAcab&)> act;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProductFaultTest : public FilterDialogTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(ProductFaultTest, AnErrorAnswerToTheProductRequestIsShownAndAbandons)
{
    const FaultCase& c = GetParam();
    TfrmRetProdAcab& screen = openScreen();
    QString focusAfter, nameShown;
    bool stayedOpen = false;

    leaveBranch(screen, "0001", [&](TfrmFiltroProdAcab& dialog) {
        if (!c.typed.isEmpty())
            enterProduct(dialog, c.typed);
        // Planned after the product is typed and immediately before the action, so the next
        // request, the one the action causes, meets the fault.
        plan->serverException(QStringLiteral("Falha simulada no servidor."));
        c.act(dialog);
        focusAfter = focusedName(*app);
        nameShown = dialog.edtProdAcab->text();
        stayedOpen = dialog.visible();
        app->click(*dialog.sbtCancel);
    });

    EXPECT_EQ(plan->pending(), 0) << "the product request met the fault";
    // One request and no list request: the confirmation stops at the failed product check, and
    // cancelling afterwards does not try it again.
    EXPECT_EQ(callsOf("GetProdAcab").size(), 1);
    EXPECT_EQ(backend.errors(), QStringList{"Falha simulada no servidor."});
    EXPECT_EQ(focusAfter, "medProcAcab");
    EXPECT_EQ(nameShown, "");
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(callsOf("GetRetiProdAcab").isEmpty());
    EXPECT_FALSE(screen.cdsRetiProdAcab.active());
    for (const platform::ui::BackendCall& call : backend.log())
        EXPECT_NE(call.kind, platform::ui::BackendCall::Kind::Pick)
            << "no list after a failed request";
}

// Three ways to the same product request: leaving the input, confirming with a code still
// unchecked, and opening the lookup, for which nothing is typed.
INSTANTIATE_TEST_SUITE_P(
    Actions, ProductFaultTest,
    testing::Values(FaultCase{"LeavingTheProduct", mesa,
                              [](TfrmFiltroProdAcab& d) { d.application().focus(*d.depLancIni); }},
                    FaultCase{"ConfirmingWithAProduct", mesa,
                              [](TfrmFiltroProdAcab& d) { d.application().click(*d.sbtConfirma); }},
                    FaultCase{
                        "LookingTheProductUp",
                        {},
                        [](TfrmFiltroProdAcab& d) { d.application().click(*d.btnProdAcab); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilterDialogTest, AListRequestThatFailsLeavesTheFilterUnconfirmed)
{
    TfrmRetProdAcab& screen = openScreen();
    bool stayedOpen = false;
    leaveBranch(screen, "0001", [&](TfrmFiltroProdAcab& dialog) {
        // The product is blank, so the request meant to meet the lost connection is the one for
        // the list.
        plan->loseConnection();
        app->click(*dialog.sbtConfirma);
        stayedOpen = dialog.visible();
        app->click(*dialog.sbtCancel);
    });

    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(backend.errors().size(), 1);
    EXPECT_TRUE(backend.errors().first().contains("conexão foi perdida"))
        << backend.errors().first().toStdString();
    EXPECT_FALSE(filtroProdAcabUnit().boConfirma);
    EXPECT_FALSE(screen.cdsRetiProdAcab.active());
    EXPECT_EQ(focusedName(*app), "medCdFilial");
}

} // namespace
