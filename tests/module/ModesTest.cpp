/*
 * Drives the withdrawal screen through simulated clicks, keys and dialog answers, and checks which
 * commands, pages and inputs are open in each state and what include, alter, cancel, search,
 * refresh and re-filter do to the records. A case first registers the answers the backend is to
 * give, then performs the action that opens the dialog or question, and last reads widgets, record
 * sets and the unit's shared variables directly. Most cases start from openListOf, which loads a
 * branch's list, and clickRowDated, which picks a seed withdrawal by its distance from the
 * processing date. Cases that watch or break the server traffic install their transport factory
 * before the screen opens.
 */
#include "ModuleFixture.h"
#include "erpclient/HttpTransport.h"
#include "erpclient/testing/FaultInjectingTransport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using platform::ui::DialogResult::No;
using platform::ui::DialogResult::Yes;
namespace Key = platform::ui::Key;

// Counts the server methods called, on their way to the real server.
class CallRecorder : public erpclient::ServerTransport {
public:
    // Takes ownership of the real transport but only shares the list, so the test can still read
    // the recorded names whatever happens to the transport.
    CallRecorder(std::unique_ptr<ServerTransport> inner, std::shared_ptr<QStringList> calls)
        : inner_(std::move(inner)), calls_(std::move(calls))
    {}
    // Passed on without recording, so a count taken from the list covers posted methods only.
    erpclient::TransportReply get(const QString& path) override { return inner_->get(path); }
    erpclient::TransportReply post(const QString& path, const QByteArray& body) override
    {
        // The body is parsed for recording alone. If it is not a JSON object, the request comes
        // out empty and an empty method name is appended.
        const QJsonObject request = QJsonDocument::fromJson(body).object();
        // a batch of reads calls each of its methods
        if (request.contains("calls"))
            for (const QJsonValue& call : request.value("calls").toArray())
                calls_->append(call.toObject().value("method").toString());
        else
            calls_->append(request.value("method").toString());
        // The bytes go on unchanged, and the name is already in the list by now, so a call that
        // fails on the way to the server counts as well.
        return inner_->post(path, body);
    }

private:
    std::unique_ptr<ServerTransport> inner_;
    // Held jointly with the factory and the test, so clearing it in the test also restarts the
    // record for recorders that already exist.
    std::shared_ptr<QStringList> calls_;
};

// Adds the clerk's steps to the module fixture. The helpers act through the app rather than on the
// record sets, so the screen's own event handling runs as it would for a user.
class ModesTest : public ModuleTest {
protected:
    /// Every server method called from now on, in order.
    std::shared_ptr<QStringList> recordCalls()
    {
        auto calls = std::make_shared<QStringList>();
        // The lambda keeps its own copy of the shared pointer because it outlives this method.
        // Each transport it builds gets a recorder of its own, and they all write to the one list.
        erpclient::setTransportFactory([calls](const QString& host, int port, const QString& token,
                                               const erpclient::TransportTimeouts& timeouts) {
            return std::make_unique<CallRecorder>(
                std::make_unique<erpclient::HttpTransport>(host, port, token, timeouts), calls);
        });
        return calls;
    }

    enum class Filter { EveryDate, AsItStands, Cancelled };

    /// The filter dialog comes up; the clerk blanks both dates (every date, every product)
    /// and confirms, confirms it as it opened (the processing date), or cancels it.
    void answerFilter(Filter answer)
    {
        // Blanking the filter is left to the fixture's helper, so the handler below only has to
        // tell cancelling from confirming.
        if (answer == Filter::EveryDate) {
            listEveryWithdrawalWhenTheFilterOpens();
            return;
        }
        // Nothing is clicked yet: the handler runs when the dialog opens, so this must be called
        // before the action that opens it. The answer is captured by value because this method has
        // returned by then. The cast to a reference throws if another kind of form appears under
        // that name.
        backend.expectModal("frmFiltroProdAcab", [this, answer](platform::ui::Form& form) {
            auto& dialog = dynamic_cast<TfrmFiltroProdAcab&>(form);
            app->click(answer == Filter::Cancelled ? *dialog.sbtCancel : *dialog.sbtConfirma);
            // The click sets the result through the dialog's own buttons, so the screen receives
            // what the dialog decided and not a value made up here.
            return dialog.modalResult();
        });
    }

    /// Types the branch, leaves the panel for the list and confirms the filter.
    TfrmRetProdAcab& openListOf(const QString& branch, Filter answer = Filter::EveryDate)
    {
        TfrmRetProdAcab& screen = openScreen();
        // Registered before the focus moves, because leaving the branch panel for the list is what
        // brings up the filter.
        answerFilter(answer);
        app->focus(*screen.medCdFilial);
        app->pressKey(Key::Backspace);
        app->typeText(branch);
        app->focus(*screen.dbgPadrao);
        // Tests for a loaded list, not a filled one: a filter that matches nothing leaves an
        // active, empty record set and passes. It throws because a gtest ASSERT cannot be used in
        // a method that returns a value.
        if (!screen.cdsRetiProdAcab.active())
            throw std::runtime_error("no list was loaded");
        return screen;
    }

    /// The clerk clicks the row of the list whose withdrawal lies `days` from the branch's
    /// processing date.
    void clickRowDated(TfrmRetProdAcab& screen, int days)
    {
        // Computed from the branch's processing date, so the cases do not depend on the day they
        // run. With days = -3 and a processing date of the 20th, the row dated the 17th is wanted.
        const QDate wanted =
            erpclient::session().DataProc(screen.medCdFilial->text()).date().addDays(days);
        platform::data::RecordSet& list = screen.cdsRetiProdAcab;
        // Reads the cells by row number, so the search does not depend on which record is current.
        // Only the date part is compared, and the first matching row wins if two share a day.
        for (int row = 0; row < list.recordCount(); ++row)
            if (list.valueAt(row, list.fieldByName("DTMOVIESTQ").index()).toDateTime().date() ==
                wanted) {
                // The click is what makes the row current and lets the screen react to the change
                // of record.
                app->clickCell(*screen.dbgPadrao, row, 0);
                return;
            }
        // Stops the case here instead of letting it go on with whichever row happens to be
        // current.
        throw std::runtime_error("no withdrawal on that day");
    }

    // Reads from the current record, so the result changes with each scroll. Callers that need an
    // old value must take it before they click, refresh or remove.
    static QString current(platform::data::RecordSet& rows, const char* field)
    {
        return rows.fieldByName(field).asString();
    }

    /// Through the filter command: cancelling puts the processing date back, which the clerk
    /// then confirms.
    void filterOnTheProcessingDate(TfrmRetProdAcab& screen)
    {
        // Each answer is registered right before its own click, so that the two openings of the
        // dialog get their answers in the right order.
        answerFilter(Filter::Cancelled);
        app->click(*screen.sbtFiltro);
        answerFilter(Filter::AsItStands);
        app->click(*screen.sbtFiltro);
    }

    void showFormPage(TfrmRetProdAcab& screen)
    {
        app->setPage(*screen.pgcPadrao, *screen.tshFormulario);
    }
    void showBrowsePage(TfrmRetProdAcab& screen)
    {
        app->setPage(*screen.pgcPadrao, *screen.tshFolhaDados);
    }
};

// --- enabled state of every command in each mode ----------------------------------------------

enum class Mode { NoListBoundBranch, NoListInBranchCode, Browse, Insert, Edit };

// One row of the table of expected states. A command flag stands for both the button and its menu
// item, and a page flag for the tab and its menu item. The flags are filled by position, so
// inserting one in the middle silently shifts the meaning of those after it in each row of the
// table.
struct CommandStates {
    const char* name;
    Mode mode;
    bool incluir, alterar, excluir, confirmar, cancelar, procurar, verificar, filtro, navigator,
        branchPanel, browsePage, formPage, produto;
};

// gtest finds this by argument-dependent lookup and prints the case's name in failures instead of
// the raw bytes of the struct.
void PrintTo(const CommandStates& c, std::ostream* os)
{
    *os << c.name;
}

class CommandStateTest : public ModesTest, public testing::WithParamInterface<CommandStates> {
protected:
    // Leads the screen into the wanted mode by the clerk's own steps, so the enabled states
    // checked afterwards come from the screen and are not set by the test.
    TfrmRetProdAcab& bringTo(Mode mode)
    {
        switch (mode) {
        case Mode::NoListBoundBranch: {
            // The flag is set before the screen is created. The filter's answer is also registered
            // first, because no later step of this case could bring the dialog up.
            erpclient::session().ModuFili = true;
            answerFilter(Filter::Cancelled);
            return openScreen();
        }
        // openListOf cannot serve here, since it throws when no list is loaded. Here the screen
        // opens first, and moving the focus out of the branch panel brings up the filter, whose
        // cancellation leaves the screen without a list.
        case Mode::NoListInBranchCode: {
            TfrmRetProdAcab& screen = openScreen();
            answerFilter(Filter::Cancelled);
            app->focus(*screen.dbgPadrao);
            return screen;
        }
        // These three share the steps after the switch. Naming them instead of using a default
        // lets the compiler warn when a new mode is not handled.
        case Mode::Browse:
        case Mode::Insert:
        case Mode::Edit:
            break;
        }
        TfrmRetProdAcab& screen = openListOf("0001");
        // Three days back is inside the five days that branch 0001 allows, so the alter command is
        // open for the Edit case.
        clickRowDated(screen, -3);
        if (mode == Mode::Insert)
            app->click(*screen.sbtIncluir);
        if (mode == Mode::Edit)
            app->click(*screen.sbtAlterar);
        return screen;
    }
};

TEST_P(CommandStateTest, EveryCommandFollowsTheMode)
{
    const CommandStates& c = GetParam();
    TfrmRetProdAcab& screen = bringTo(c.mode);
    // Aborts if reaching the mode raised an error message, because the states below would then
    // describe some other situation.
    ASSERT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();

    // Checks a button and its menu item as a pair. The trace ends with each call, so a failure
    // names only the button concerned.
    auto expectCommand = [&](erpclient::TButtonFlat* button, platform::ui::MenuItem* menu,
                             bool on) {
        SCOPED_TRACE(button->name().toStdString());
        EXPECT_EQ(button->enabled(), on);
        EXPECT_EQ(menu->enabled(), on) << menu->name().toStdString();
    };
    expectCommand(screen.sbtIncluir, screen.mnuIncluir, c.incluir);
    expectCommand(screen.sbtAlterar, screen.mnuAlterar, c.alterar);
    expectCommand(screen.sbtExcluir, screen.mnuExcluir, c.excluir);
    expectCommand(screen.sbtConfirmar, screen.mnuConfirmar, c.confirmar);
    expectCommand(screen.sbtCancelar, screen.mnuCancelar, c.cancelar);
    expectCommand(screen.sbtProcurar, screen.mnuProcurar, c.procurar);
    expectCommand(screen.sbtVerificar, screen.mnuVerificar, c.verificar);
    expectCommand(screen.sbtFiltro, screen.mnuFiltrar, c.filtro);
    // Not part of the table, because this command is expected to be off in each of the modes
    // listed.
    expectCommand(screen.sbtVisualizaErros, screen.mnuVisualizaErros, false);
    EXPECT_EQ(screen.dbnPadrao->enabled(), c.navigator);
    EXPECT_EQ(screen.medCdFilial->enabled(), c.branchPanel);
    EXPECT_EQ(screen.btpFilial->enabled(), c.branchPanel);
    EXPECT_EQ(screen.tshFolhaDados->enabled(), c.browsePage);
    EXPECT_EQ(screen.mnuFolhaDados->enabled(), c.browsePage);
    EXPECT_EQ(screen.tshFormulario->enabled(), c.formPage);
    EXPECT_EQ(screen.mnuFormulario->enabled(), c.formPage);
    EXPECT_EQ(screen.dbeProdAcab->enabled(), c.produto);
    EXPECT_EQ(screen.btnProdAcab->enabled(), c.produto);
    // The page control itself stays enabled even where a page is closed: only the single pages are
    // switched.
    EXPECT_TRUE(screen.pgcPadrao->enabled());
}

// The flags follow the order in the heading. In the Browse row the first three open include, alter
// and delete, the next two close confirm and cancel, the seven after that are on, and the last
// keeps the product closed. The two rows without a list are opposites in filter and branch panel.
// Insert and Edit differ in confirm, which waits for items, and in the product, which is open only
// for a new withdrawal.
INSTANTIATE_TEST_SUITE_P(
    Modes, CommandStateTest,
    testing::Values(
        //                                                inc    alt    exc    conf   canc   proc
        //                                                verif  filt   nav    panel  browse form
        //                                                prod
        CommandStates{"NoListWithABoundBranch", Mode::NoListBoundBranch, false, false, false, false,
                      false, false, false, true, false, false, true, false, false},
        CommandStates{"NoListWithTheFocusInTheBranchCode", Mode::NoListInBranchCode, false, false,
                      false, false, false, false, false, false, false, true, true, false, false},
        CommandStates{"BrowsingAWithdrawalInsideTheWindow", Mode::Browse, true, true, true, false,
                      false, true, true, true, true, true, true, true, false},
        CommandStates{"IncludingBeforeItHasItems", Mode::Insert, false, false, false, false, true,
                      false, false, false, false, false, false, true, true},
        CommandStates{"AlteringAPostedWithdrawal", Mode::Edit, false, false, false, true, true,
                      false, false, false, false, false, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModesTest, TheFilterCommandWaitsUntilTheBranchCodeIsLeft)
{
    TfrmRetProdAcab& screen = openListOf("0001");
    ASSERT_TRUE(screen.sbtFiltro->enabled());

    // Entering the branch code is enough to close the loaded list, although the code has not been
    // changed. That is why the include command goes off together with the filter.
    app->focus(*screen.medCdFilial);
    EXPECT_FALSE(screen.sbtFiltro->enabled());
    EXPECT_FALSE(screen.mnuFiltrar->enabled());
    EXPECT_FALSE(screen.sbtIncluir->enabled()) << "entering the panel closes the list";

    // Leaving the panel again loads a new list, so the dialog comes up a second time and needs an
    // answer of its own.
    answerFilter(Filter::EveryDate);
    app->focus(*screen.dbgPadrao);
    EXPECT_TRUE(screen.sbtFiltro->enabled());
    EXPECT_TRUE(screen.mnuFiltrar->enabled());
}

TEST_F(ModesTest, TheFilterCommandOpensTheFilterDialogAlsoByCtrlL)
{
    TfrmRetProdAcab& screen = openListOf("0001");
    EXPECT_EQ(screen.sbtFiltro->hint(), "Filtrar");
    EXPECT_EQ(screen.mnuFiltrar->caption(), "&Filtrar");
    EXPECT_EQ(screen.mnuFiltrar->hint(), "EST59100");
    EXPECT_EQ(screen.sbtVisualizaErros->hint(), "Visualizar Erros");
    EXPECT_EQ(screen.mnuVisualizaErros->caption(), "&Visualizar Erros");

    answerFilter(Filter::Cancelled);
    app->click(*screen.sbtFiltro);
    // The shortcut opens the dialog anew, so the answer used up by the click has to be registered
    // again.
    answerFilter(Filter::Cancelled);
    app->pressKey('L', platform::ui::ShiftState::withCtrl());

    // Three is the number of seed withdrawals of branch 0001, lying 3, 6 and 10 days before its
    // processing date.
    EXPECT_EQ(screen.cdsRetiProdAcab.recordCount(), 3) << "a cancelled filter keeps the list";
}

TEST_F(ModesTest, AnEmptyListOffersOnlyANewWithdrawal)
{
    TfrmRetProdAcab& screen = openListOf("0001", Filter::AsItStands); // none on the processing date
    // openListOf has already proved that the list is loaded. This makes sure that it is empty,
    // which is a different state from having no list.
    ASSERT_TRUE(screen.cdsRetiProdAcab.isEmpty());

    EXPECT_TRUE(screen.sbtIncluir->enabled());
    EXPECT_FALSE(screen.sbtAlterar->enabled());
    EXPECT_FALSE(screen.sbtExcluir->enabled());
    EXPECT_FALSE(screen.sbtProcurar->enabled());
    EXPECT_FALSE(screen.tshFormulario->enabled());
    // The filter has to stay open, as it is the clerk's way from an empty list to a filled one.
    EXPECT_TRUE(screen.sbtFiltro->enabled());
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
}

TEST_F(ModesTest, ANewWithdrawalOnAnEmptyListIsCancelledWithTextStillTyped)
{
    TfrmRetProdAcab& screen = openListOf("0001", Filter::AsItStands); // none on the processing date
    app->click(*screen.sbtIncluir);
    // The focus stays in the quantity, so the typed text has not been handed over by leaving the
    // input when cancel is clicked. Cancelling must cope with that leftover text and show no
    // message.
    app->focus(*screen.dbQuantidade);
    app->typeText("9");
    backend.expectQuestion("Cancela operação?", Yes);

    app->click(*screen.sbtCancelar);

    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), platform::data::RecordState::Browse);
    // The dropped record leaves neither a row nor a pending change behind, and the screen returns
    // to the browse page because there is no withdrawal left for the form page to show.
    EXPECT_TRUE(screen.cdsRetiProdAcab.isEmpty());
    EXPECT_EQ(screen.cdsRetiProdAcab.changeCount(), 0);
    EXPECT_EQ(screen.pgcPadrao->activePage(), screen.tshFolhaDados);
}

// --- the permitted date window on the screen ----------------------------------------------------

struct WindowRow {
    const char* name;
    QString branch;
    // Negative values lie before the processing date. The value must match the date of a seed
    // withdrawal of the branch, or clickRowDated throws.
    int daysFromProcessing;
    bool changeable;
};

void PrintTo(const WindowRow& c, std::ostream* os)
{
    *os << c.name;
}

// Adds nothing to the fixture but the parameter, so each row of the table runs as a case of its
// own on a freshly opened list.
class DateWindowScreenTest : public ModesTest, public testing::WithParamInterface<WindowRow> {};

TEST_P(DateWindowScreenTest, AlterAndDeleteOnlyInsideTheWindow)
{
    const WindowRow& c = GetParam();
    TfrmRetProdAcab& screen = openListOf(c.branch);
    clickRowDated(screen, c.daysFromProcessing);

    EXPECT_EQ(screen.sbtAlterar->enabled(), c.changeable);
    EXPECT_EQ(screen.sbtExcluir->enabled(), c.changeable);
    // Including does not depend on the date of the selected row, so it stays open on a withdrawal
    // that is too old to change.
    EXPECT_TRUE(screen.sbtIncluir->enabled());
}

// The bound itself still counts as inside: at 2 days allowed, -2 is changeable. With 5 days
// allowed, -3 passes, while -6 is the first day outside.
INSTANTIATE_TEST_SUITE_P(SeedWithdrawals, DateWindowScreenTest,
                         // 0004 allows 2 days before its processing date, 0001 allows 5
                         testing::Values(WindowRow{"ExactlyAtTheBranchsBound", "0004", -2, true},
                                         WindowRow{"InsideTheBranchsWindow", "0001", -3, true},
                                         WindowRow{"OneDayBeyondTheBranchsBound", "0001", -6,
                                                   false},
                                         WindowRow{"WellBeforeTheWindow", "0001", -10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- include, alter, cancel --------------------------------------------------------------------

TEST_F(ModesTest, IncludeStartsANewWithdrawalOnTheProcessingDate)
{
    TfrmRetProdAcab& screen = openListOf("0001");
    // Loads the items of an existing withdrawal first. Without them, the later check that the item
    // list is empty would prove nothing about include clearing it.
    showFormPage(screen); // items of the current withdrawal on show
    ASSERT_FALSE(screen.cdsItemRetAcab.isEmpty());

    app->click(*screen.sbtIncluir);

    const QDateTime processing = erpclient::session().DataProc("0001");
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), platform::data::RecordState::Insert);
    EXPECT_EQ(screen.pgcPadrao->activePage(), screen.tshFormulario);
    EXPECT_EQ(focusedName(*app), "dbdDtMoviEstq");
    EXPECT_EQ(screen.dbdDtMoviEstq->date(), processing.date());
    EXPECT_EQ(screen.cdsRetiProdAcab.fieldByName("DTMOVIESTQ").asDateTime().date(),
              processing.date());
    EXPECT_EQ(current(screen.cdsRetiProdAcab, "CDFILIAL"), "0001");
    EXPECT_EQ(current(screen.cdsRetiProdAcab, "CDFILIALSAID"), "0001");
    EXPECT_EQ(current(screen.cdsRetiProdAcab, "CDFILIALENTR"), "0001");
    // The shared variable holds midnight of the processing date, so a time of day in the session's
    // value must not reach it.
    EXPECT_EQ(retProdAcabUnit().dtEvolEstoq, QDateTime(processing.date(), QTime(0, 0)));
    EXPECT_TRUE(screen.cdsItemRetAcab.active());
    EXPECT_TRUE(screen.cdsItemRetAcab.isEmpty()) << "the items of the withdrawal shown before";

    platform::data::RecordSet& line = screen.cdsItemAcabado;
    // Include already creates the one line for the product, and the Browse state shows that this
    // line is posted to its record set while the header is still being inserted.
    ASSERT_EQ(line.recordCount(), 1);
    EXPECT_EQ(line.state(), platform::data::RecordState::Browse);
    EXPECT_EQ(line.fieldByName("DTLANCMOVI").asDateTime().date(), processing.date());
    EXPECT_EQ(current(line, "CDFILIAL"), "0001");
    EXPECT_EQ(current(line, "NRLANCESTQ"), "");
    EXPECT_EQ(current(line, "CDFILIMOVI"), "0001");
    EXPECT_EQ(current(line, "NRSEQUITEM"), "0001");
    EXPECT_EQ(current(line, "IDTIPOMOVI"), "2");
    EXPECT_EQ(current(line, "IDORDEMCLC"), "2");
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
}

TEST_F(ModesTest, IncludeStartsANewWithdrawalAlsoFromAHeaderInput)
{
    TfrmRetProdAcab& screen = openListOf("0001");
    showFormPage(screen);
    // Puts the focus on an input of the header, so that clicking include has to leave it without
    // setting off an error or an edit of the old withdrawal.
    app->focus(*screen.dbQuantidade);

    app->click(*screen.sbtIncluir);

    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), platform::data::RecordState::Insert);
    EXPECT_EQ(focusedName(*app), "dbdDtMoviEstq");
    EXPECT_EQ(screen.cdsItemAcabado.recordCount(), 1);
}

TEST_F(ModesTest, AlterPutsThePostedWithdrawalIntoEditOnItsItems)
{
    TfrmRetProdAcab& screen = openListOf("0001");
    clickRowDated(screen, -3);
    // Taken before the click as the reference value: the items shown for editing must carry the
    // exit posting number of this same withdrawal.
    const QString exitPosting = current(screen.cdsRetiProdAcab, "NRLANESTSAID");

    app->click(*screen.sbtAlterar);

    EXPECT_EQ(screen.cdsRetiProdAcab.state(), platform::data::RecordState::Edit);
    EXPECT_EQ(screen.pgcPadrao->activePage(), screen.tshFormulario);
    EXPECT_TRUE(screen.dbdDtMoviEstq->enabled());
    // Altering starts on the items, whereas including starts on the date.
    EXPECT_EQ(focusedName(*app), "dbgItens");
    ASSERT_FALSE(screen.cdsItemRetAcab.isEmpty());
    EXPECT_EQ(current(screen.cdsItemRetAcab, "NRLANCESTQ"), exitPosting);
}

TEST_F(ModesTest, CancelAnsweredNoChangesNothing)
{
    auto calls = recordCalls();
    TfrmRetProdAcab& screen = openListOf("0001");
    app->click(*screen.sbtIncluir);
    // Counted after include, so that only calls made by the cancel command could raise the number.
    const qsizetype callsBefore = calls->size();
    backend.expectQuestion("Cancela operação?", No);

    app->click(*screen.sbtCancelar);

    EXPECT_EQ(screen.cdsRetiProdAcab.state(), platform::data::RecordState::Insert);
    // The new record is not in the count while it is unposted, so the list still reports its three
    // seed withdrawals. The Insert state above shows that the record is still there.
    EXPECT_EQ(screen.cdsRetiProdAcab.recordCount(), 3);
    EXPECT_EQ(screen.cdsItemAcabado.recordCount(), 1);
    EXPECT_EQ(screen.pgcPadrao->activePage(), screen.tshFormulario);
    EXPECT_EQ(focusedName(*app), "dbdDtMoviEstq");
    // On failure the message lists just the methods called since the count was taken.
    EXPECT_EQ(calls->size(), callsBefore) << calls->mid(callsBefore).join(", ").toStdString();
}

TEST_F(ModesTest, CancelAnsweredYesDropsTheChangeAndRefreshes)
{
    auto calls = recordCalls();
    TfrmRetProdAcab& screen = openListOf("0001");
    clickRowDated(screen, -3);
    // Number and quantity are remembered before the edit, to show afterwards that the same row is
    // current and has its old value back.
    const QString number = current(screen.cdsRetiProdAcab, "NRCTRLMOVEST");
    const double quantity = screen.cdsRetiProdAcab.fieldByName("QTTOTLANCTO").asFloat();
    app->click(*screen.sbtAlterar);
    app->focus(*screen.dbQuantidade);
    app->typeText("9");
    // The typed 9 reaches the field when the focus leaves the input. The check below makes sure
    // there is a real change for the cancel to undo.
    app->focus(*screen.dbgItens);
    ASSERT_EQ(screen.cdsRetiProdAcab.fieldByName("QTTOTLANCTO").asFloat(), 9);
    // Sets both variables to values that differ from the expected ones, so the checks for 0 and
    // true can pass only if cancelling resets them.
    retProdAcabUnit().inNrSequItem = 7;
    retProdAcabUnit().boTestaPost = false;
    // Forgets the calls that loaded the list and the items, which include the very method looked
    // for below.
    calls->clear();
    backend.expectQuestion("Cancela operação?", Yes);

    app->click(*screen.sbtCancelar);

    EXPECT_EQ(screen.cdsRetiProdAcab.state(), platform::data::RecordState::Browse);
    EXPECT_EQ(screen.cdsRetiProdAcab.changeCount(), 0);
    EXPECT_EQ(current(screen.cdsRetiProdAcab, "NRCTRLMOVEST"), number);
    EXPECT_EQ(screen.cdsRetiProdAcab.fieldByName("QTTOTLANCTO").asFloat(), quantity);
    // Compares the widget with the field's formatted text, because the record could be restored
    // while the input still showed the 9.
    EXPECT_EQ(screen.dbQuantidade->text(),
              screen.cdsRetiProdAcab.fieldByName("QTTOTLANCTO").displayText());
    EXPECT_EQ(retProdAcabUnit().inNrSequItem, 0);
    EXPECT_TRUE(retProdAcabUnit().boTestaPost);
    // Only asks that the list was fetched again. Other calls during the cancel are allowed.
    EXPECT_TRUE(calls->contains("GetRetiProdAcab"));
    EXPECT_TRUE(screen.sbtIncluir->enabled());
}

TEST_F(ModesTest, AHeaderWithoutQuantityIsNotPosted)
{
    TfrmRetProdAcab& screen = openListOf("0001");
    clickRowDated(screen, -3);
    app->click(*screen.sbtAlterar);
    app->focus(*screen.dbQuantidade);
    app->typeText("0");
    app->focus(*screen.dbgItens);

    // Posts directly on the record set, without the confirm command, so that the record set's own
    // check is reached. The refusal arrives among the backend's errors and does not end the test.
    app->dispatch([&] { screen.cdsRetiProdAcab.post(); });

    // leaving the header refuses the zero first; posting it refuses it again
    EXPECT_EQ(backend.errors(), (QStringList{"Quantidade deve ser maior que zero.",
                                             "Quantidade deve ser informada."}));
    // A refused post keeps the record in Edit and leads the clerk back to the input at fault.
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), platform::data::RecordState::Edit);
    EXPECT_EQ(focusedName(*app), "dbQuantidade");
}

TEST_F(ModesTest, DeletingKeepsThePostingNumbersForTheServer)
{
    TfrmRetProdAcab& screen = openListOf("0001");
    clickRowDated(screen, -3);
    // Both numbers have to be read now, because after the removal another record, or none, is
    // current.
    const QString entry = current(screen.cdsRetiProdAcab, "NRLANESTENTR");
    const QString exit = current(screen.cdsRetiProdAcab, "NRLANESTSAID");

    // Removes the record on the record set itself, which bypasses the delete command. What is
    // tested is the reaction to the removal.
    app->dispatch([&] { screen.cdsRetiProdAcab.remove(); });

    EXPECT_EQ(retProdAcabUnit().stNrEnt, entry);
    EXPECT_EQ(retProdAcabUnit().stNrSaid, exit);
}

// --- form page and items -----------------------------------------------------------------------

TEST_F(ModesTest, TheFormPageShowsTheItemsTheLineAndTheType)
{
    TfrmRetProdAcab& screen = openListOf("0001");
    clickRowDated(screen, -6);

    showFormPage(screen);

    EXPECT_EQ(focusedName(*app), "dbgItens");
    ASSERT_FALSE(screen.cdsItemRetAcab.isEmpty());
    // The items belong to the exit posting of the withdrawal, while the single line of the
    // finished product further down belongs to its entry posting.
    EXPECT_EQ(current(screen.cdsItemRetAcab, "NRLANCESTQ"),
              current(screen.cdsRetiProdAcab, "NRLANESTSAID"));
    // Nine digits are shown in groups of two, three and four: 030010001 appears as 03.001.0001.
    // The anchors reject a code with anything before or after it.
    const QRegularExpression pictured(QStringLiteral("^\\d{2}\\.\\d{3}\\.\\d{4}$")); // 99.999.9999
    EXPECT_TRUE(
        pictured.match(screen.dbgItens->displayText(0, screen.dbgItens->columnIndex("CDARVPROD")))
            .hasMatch())
        << screen.dbgItens->displayText(0, 0).toStdString();
    // The list must use the same picture as the item grid, so a change to one of them alone fails
    // here.
    EXPECT_TRUE(
        pictured.match(screen.dbgPadrao->displayText(0, screen.dbgPadrao->columnIndex("CDARVPROD")))
            .hasMatch());
    ASSERT_EQ(screen.cdsItemAcabado.recordCount(), 1);
    EXPECT_EQ(current(screen.cdsItemAcabado, "NRLANCESTQ"),
              current(screen.cdsRetiProdAcab, "NRLANESTENTR"));
    EXPECT_EQ(current(screen.cdsItemAcabado, "NRLOTEESTQ"), "KIT-0001");
    EXPECT_EQ(screen.dbeNrLote->text(), "KIT-0001");
    EXPECT_EQ(screen.medCdTipoReti->text(), "01");
    EXPECT_EQ(screen.edtNmTipoReti->text(), "Produção normal");
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), platform::data::RecordState::Browse)
        << "showing the type is not typing it";
    EXPECT_FALSE(screen.sbtVisualizaErros->enabled());
}

TEST_F(ModesTest, ShowingTheFormPageTwiceLoadsTheItemsOnce)
{
    auto calls = recordCalls();
    TfrmRetProdAcab& screen = openListOf("0001");
    clickRowDated(screen, -6);

    showFormPage(screen);
    showBrowsePage(screen);
    showFormPage(screen);
    // Coming back to the form page for the same withdrawal uses the items already loaded. Both
    // counts would be 2 if each showing fetched them again.
    EXPECT_EQ(calls->count("GetItemRetAcab"), 1);
    EXPECT_EQ(calls->count("GetItemAcabado"), 1);

    // a scroll while the form page is shown follows the current withdrawal
    app->dispatch([&] { screen.cdsRetiProdAcab.next(); });
    // One load from showing the page and one from the scroll. The number check below makes sure
    // that the second load was for the new current row.
    EXPECT_EQ(calls->count("GetItemRetAcab"), 2);
    EXPECT_EQ(current(screen.cdsItemRetAcab, "NRLANCESTQ"),
              current(screen.cdsRetiProdAcab, "NRLANESTSAID"));
}

TEST_F(ModesTest, SearchLooksInTheItemsWhenTheItemGridHasTheFocus)
{
    TfrmRetProdAcab& screen = openListOf("0001");
    clickRowDated(screen, -6);
    showFormPage(screen);
    ASSERT_EQ(focusedName(*app), "dbgItens");
    // With a single item the search for row 1 would have nowhere to go, so at least two are
    // needed.
    ASSERT_GT(screen.cdsItemRetAcab.recordCount(), 1);
    const int listRow = screen.cdsRetiProdAcab.recNo();

    // The search is told which row to land on. Rows count from 0, so 1 is the second item, and the
    // list's own position must not move with it.
    backend.expectSearch(1);
    app->click(*screen.sbtProcurar);
    EXPECT_EQ(screen.cdsItemRetAcab.recNo(), 1);
    EXPECT_EQ(screen.cdsRetiProdAcab.recNo(), listRow);

    showBrowsePage(screen);
    app->focus(*screen.dbgPadrao);
    // With the focus back on the list, the same button searches the withdrawals. Row 2 is the last
    // of the three.
    backend.expectSearch(2);
    app->click(*screen.sbtProcurar);
    EXPECT_EQ(screen.cdsRetiProdAcab.recNo(), 2);
}

// --- refresh -------------------------------------------------------------------------------------

TEST_F(ModesTest, RefreshStaysOnTheCurrentWithdrawal)
{
    auto calls = recordCalls();
    TfrmRetProdAcab& screen = openListOf("0001");
    clickRowDated(screen, -6);
    const QString number = current(screen.cdsRetiProdAcab, "NRCTRLMOVEST");
    // Starts the record and the log afresh after the list is open, so the checks below see the
    // refresh alone.
    calls->clear();
    backend.clearLog();

    app->click(*screen.sbtVerificar);

    // Compares the whole record: from the browse page a refresh makes one call and does not fetch
    // items.
    EXPECT_EQ(*calls, QStringList{"GetRetiProdAcab"});
    EXPECT_EQ(current(screen.cdsRetiProdAcab, "NRCTRLMOVEST"), number);
    EXPECT_EQ(screen.cdsRetiProdAcab.recordCount(), 3);
    // The refresh repeats the query with the filter the clerk confirmed, so these values must come
    // through it unchanged. The invalid start date stands for the blanked one.
    EXPECT_EQ(screen.values.stSegmento, "IND");
    EXPECT_EQ(screen.values.stTodasDatas, "T");
    EXPECT_FALSE(screen.values.dtFiltroIni.isValid());
    EXPECT_EQ(filtroProdAcabUnit().stProduto, "T");
    const auto busy =
        std::find_if(backend.log().begin(), backend.log().end(), [](const auto& call) {
            return call.kind == platform::ui::BackendCall::Kind::BusyShow;
        });
    // An ASSERT, because the next line reads through the iterator and must not do so if no busy
    // message was logged.
    ASSERT_NE(busy, backend.log().end());
    EXPECT_EQ(busy->text, "Carregando dados do servidor...");
    EXPECT_FALSE(backend.busyShown());
}

TEST_F(ModesTest, AnErrorAnswerToTheRefreshLeavesTheListAsItWas)
{
    auto plan = std::make_shared<erpclient::testing::FaultPlan>();
    // The plan holds no fault yet, so opening the list works normally. The failure is added to the
    // shared plan afterwards and hits the refresh.
    erpclient::setTransportFactory(erpclient::testing::FaultInjectingTransport::factory(plan));
    TfrmRetProdAcab& screen = openListOf("0001");
    clickRowDated(screen, -6);
    const int row = screen.cdsRetiProdAcab.recNo();
    plan->serverException("Falha interna simulada.");

    app->click(*screen.sbtVerificar);

    EXPECT_EQ(backend.errors(), QStringList{"Falha interna simulada."});
    EXPECT_EQ(screen.cdsRetiProdAcab.recordCount(), 3);
    // Row count and position both stay, so a failed refresh must not clear or rewind the list
    // before it has a good answer. The busy message has to go away on this path too.
    EXPECT_EQ(screen.cdsRetiProdAcab.recNo(), row);
    EXPECT_FALSE(backend.busyShown());
}

TEST_F(ModesTest, ACancelWhoseServerIsOutOfReachStillDropsTheNewWithdrawal)
{
    auto plan = std::make_shared<erpclient::testing::FaultPlan>();
    erpclient::setTransportFactory(erpclient::testing::FaultInjectingTransport::factory(plan));
    TfrmRetProdAcab& screen = openListOf("0001");
    app->click(*screen.sbtIncluir);
    // Fills in the header completely so that the items appear. Moving to the item grid is what
    // ends the entry of the last input.
    app->typeInto(*screen.dbeProdAcab, "030010001");
    app->typeInto(*screen.dbeCdAlmox, "01");
    app->typeInto(*screen.dbeCdLocal, "0101");
    app->typeInto(*screen.medCdTipoReti, "01");
    app->typeInto(*screen.dbQuantidade, "1");
    app->focus(*screen.dbgItens);
    // Without items the later check of their pending changes would pass even if cancelling ignored
    // them.
    ASSERT_FALSE(screen.cdsItemRetAcab.isEmpty());
    // The connection is broken only now, because the steps above need the server to answer.
    plan->loseConnection(3);
    backend.expectQuestion("Cancela operação?", Yes);

    app->click(*screen.sbtCancelar);

    EXPECT_EQ(backend.errors().size(), 1) << "the refresh's failure";
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), platform::data::RecordState::Browse);
    // The local changes are dropped in the header, the items and the product line alike, whether
    // or not the refresh that follows succeeds.
    EXPECT_EQ(screen.cdsRetiProdAcab.changeCount(), 0);
    EXPECT_EQ(screen.cdsItemRetAcab.changeCount(), 0);
    EXPECT_EQ(screen.cdsItemAcabado.changeCount(), 0);
}

// Its own suite: the case moves a seed withdrawal's exit posting to another posting branch.
class SharedPostingNumbersTest : public ModesTest {};

TEST_F(SharedPostingNumbersTest, TheFormPageShowsEachWithdrawalsOwnLinesWhenTheirNumbersMeet)
{
    // the Mesa's and the Kit's exit postings take one number, each in its own posting branch
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "moved");
    // Works on the server's database file through a connection of its own, as this change cannot
    // be made on the screen.
    db.setDatabaseName(server->databasePath());
    ASSERT_TRUE(db.open());
    // A posting and its items are renumbered by separate statements, so for a moment the items
    // refer to a posting that is gone. Enforced keys could refuse that.
    QSqlQuery(db).exec("PRAGMA foreign_keys = OFF");
    const auto move = [&](const char* withdrawal, const char* number, const char* branch) {
        // The values follow the order of the placeholders. The posting gets its new branch first
        // and is then found by its old branch 0001 and old number, and the header gets its new
        // exit branch and is found by the withdrawal's number.
        const QVariantList posting{branch, "0001", number}, header{branch, withdrawal};
        for (const auto& [sql, values] :
             {std::pair{"UPDATE LANCTOEST SET CDFILIAL = ?, NRLANCESTQ = '0000009999' WHERE"
                        " CDFILIAL = ? AND NRLANCESTQ = ?",
                        posting},
              std::pair{"UPDATE ITLANCTOEST SET CDFILIAL = ?, NRLANCESTQ = '0000009999' WHERE"
                        " CDFILIAL = ? AND NRLANCESTQ = ?",
                        posting},
              std::pair{"UPDATE RETIPRODACAB SET CDFILIALSAID = ?, NRLANESTSAID = '0000009999'"
                        " WHERE CDFILIAL = '0001' AND NRCTRLMOVEST = ?",
                        header}}) {
            QSqlQuery query(db);
            query.prepare(sql);
            for (const QVariant& value : values)
                query.addBindValue(value);
            ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
            // An UPDATE that matches no row still succeeds in SQL, so the count is what shows that
            // the seed data was found.
            ASSERT_GT(query.numRowsAffected(), 0) << sql;
        }
    };
    move("0000000001", "0000000004", "0001");
    // After both moves the postings are 0001/0000009999 and 0002/0000009999. A lookup by number
    // alone would return the lines of both withdrawals.
    move("0000000002", "0000000006", "0002");
    db.close();
    // Qt wants no handle on a connection when it is removed, so the local one is replaced by an
    // empty one first. The queries ended inside the lambda.
    db = {};
    QSqlDatabase::removeDatabase("moved");
    TfrmRetProdAcab& screen = openListOf("0001");
    app->clickCell(*screen.dbgPadrao, 0, 0);
    showFormPage(screen);
    // Kept to compare with the second withdrawal. If the lines were mixed, both would show the
    // same joint number of items.
    const int mesaItems = screen.cdsItemRetAcab.recordCount();

    app->setPage(*screen.pgcPadrao, *screen.tshFolhaDados);
    app->clickCell(*screen.dbgPadrao, 1, 0);
    showFormPage(screen);

    // Rows are clicked by position here, so this confirms that row 1 is the second of the moved
    // withdrawals.
    ASSERT_EQ(current(screen.cdsRetiProdAcab, "NRCTRLMOVEST"), "0000000002");
    EXPECT_NE(screen.cdsItemRetAcab.recordCount(), mesaItems);
    EXPECT_EQ(current(screen.cdsItemRetAcab, "CDFILIAL"), "0002");
}

// Its own suite: the case alters a seed withdrawal's items in the database.
class RefreshAfterAlterationTest : public ModesTest {};

TEST_F(RefreshAfterAlterationTest, TheRefreshShowsTheItemsAnotherClerkAlteredMeanwhile)
{
    TfrmRetProdAcab& screen = openListOf("0001");
    clickRowDated(screen, -3);
    // Loads the items before the database changes, so the refresh has an outdated set it must
    // replace instead of reusing it.
    showFormPage(screen);
    const QString exitPosting = current(screen.cdsRetiProdAcab, "NRLANESTSAID");
    {
        // The block ends the life of the query and the handle before the connection is removed
        // below.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "altered");
        db.setDatabaseName(server->databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // Sets all items of the posting to 99, so the final check does not depend on which item is
        // current after the refresh.
        query.prepare("UPDATE ITLANCTOEST SET QTTOTLANCTO = 99 WHERE CDFILIAL = '0001' AND"
                      " NRLANCESTQ = ?");
        query.addBindValue(exitPosting);
        ASSERT_TRUE(query.exec());
        ASSERT_GT(query.numRowsAffected(), 0);
    }
    QSqlDatabase::removeDatabase("altered");

    app->click(*screen.sbtVerificar);

    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
    EXPECT_EQ(current(screen.cdsRetiProdAcab, "NRLANESTSAID"), exitPosting);
    EXPECT_DOUBLE_EQ(screen.cdsItemRetAcab.fieldByName("QTTOTLANCTO").asFloat(), 99);
}

// Its own suite: the case deletes a seed withdrawal from the database.
class RefreshAfterDeletionTest : public ModesTest {};

TEST_F(RefreshAfterDeletionTest, AWithdrawalDeletedElsewhereLeavesTheListOnItsFirstRow)
{
    TfrmRetProdAcab& screen = openListOf("0001");
    clickRowDated(screen, -6);
    // Remembered because this record is the one that disappears. The refresh looks for the current
    // withdrawal again and will not find it.
    const QString gone = current(screen.cdsRetiProdAcab, "NRCTRLMOVEST");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "elsewhere");
        db.setDatabaseName(server->databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        query.prepare("DELETE FROM RETIPRODACAB WHERE CDFILIAL = '0001' AND NRCTRLMOVEST = ?");
        query.addBindValue(gone);
        ASSERT_TRUE(query.exec());
        // Exactly one row, which accounts for the drop from three withdrawals to two checked
        // below.
        ASSERT_EQ(query.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase("elsewhere");

    app->click(*screen.sbtVerificar);

    EXPECT_EQ(screen.cdsRetiProdAcab.recordCount(), 2);
    // With the old withdrawal gone, the list falls back to row 0, and the shared number must
    // follow the new current record and not keep the deleted one.
    EXPECT_EQ(screen.cdsRetiProdAcab.recNo(), 0);
    EXPECT_NE(current(screen.cdsRetiProdAcab, "NRCTRLMOVEST"), gone);
    EXPECT_EQ(retProdAcabUnit().stNrRetirada, current(screen.cdsRetiProdAcab, "NRCTRLMOVEST"));
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
}

} // namespace

// --- a new list in the open record set -----------------------------------------------------------

TEST_F(ModesTest, EachReFilterSetsTheCommandsForTheListItLoads)
{
    TfrmRetProdAcab& screen = openListOf("0001", Filter::AsItStands); // none on the processing date
    ASSERT_TRUE(screen.cdsRetiProdAcab.isEmpty());

    // Goes from empty to filled, then back to empty further down, all in one open screen. States
    // set only when the screen first loads a list would fail one of the two changes.
    answerFilter(Filter::EveryDate);
    app->click(*screen.sbtFiltro);
    ASSERT_EQ(screen.cdsRetiProdAcab.recordCount(), 3);
    EXPECT_TRUE(screen.tshFormulario->enabled());
    EXPECT_TRUE(screen.mnuFormulario->enabled());
    EXPECT_TRUE(screen.sbtProcurar->enabled());
    EXPECT_TRUE(screen.mnuProcurar->enabled());
    EXPECT_TRUE(screen.sbtImprimir->enabled());

    filterOnTheProcessingDate(screen);
    ASSERT_TRUE(screen.cdsRetiProdAcab.isEmpty());
    EXPECT_FALSE(screen.tshFormulario->enabled());
    EXPECT_FALSE(screen.mnuFormulario->enabled());
    EXPECT_FALSE(screen.sbtProcurar->enabled());
    EXPECT_FALSE(screen.mnuProcurar->enabled());

    // what the clerk can still click leads nowhere that shows an internal message
    app->chooseMenu(*screen.mnuFormulario);
    // Asks for the form page although it is closed. The screen has to stay on the browse page,
    // since there is no current withdrawal to show.
    showFormPage(screen);
    app->focus(*screen.dbgPadrao);
    EXPECT_EQ(screen.pgcPadrao->activePage(), screen.tshFolhaDados);
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
}

TEST_F(ModesTest, AReFilterToAnEmptyListFromTheFormPageShowsTheBrowsePage)
{
    TfrmRetProdAcab& screen = openListOf("0001");
    clickRowDated(screen, -6);
    // The form page must be active when the list becomes empty, so that the screen has to leave it
    // by itself.
    showFormPage(screen);

    filterOnTheProcessingDate(screen);
    ASSERT_TRUE(screen.cdsRetiProdAcab.isEmpty());
    EXPECT_EQ(screen.pgcPadrao->activePage(), screen.tshFolhaDados);
    EXPECT_FALSE(screen.sbtVerificar->enabled()) << "nothing to refresh";
    // Shows that the list can take the focus after the page was switched, and that doing so raises
    // no message.
    app->focus(*screen.dbgPadrao);
    EXPECT_EQ(focusedName(*app), "dbgPadrao");
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
}

TEST_F(ModesTest, TheKeyThatStartsAnEditReachesTheInputThroughItsWidget)
{
    TfrmRetProdAcab& screen = openListOf("0001");
    clickRowDated(screen, -3);
    showFormPage(screen);
    app->focus(*screen.dbQuantidade);
    // The field's display has three decimals. Once editing starts, the input holds the plain text
    // typed, which is why 1 is expected below and not 1,000.
    ASSERT_EQ(screen.dbQuantidade->text(), "1,000");

    // the desktop's widget inserts the key over its selection and hands the text over
    const platform::ui::KeyOutcome outcome = app->routeKey('1', {}, QLatin1Char('1'));
    ASSERT_TRUE(outcome.widgetInserts);
    app->dispatch([&] { screen.dbQuantidade->setUserText("1"); });
    EXPECT_EQ(screen.cdsRetiProdAcab.state(), platform::data::RecordState::Edit);
    EXPECT_EQ(screen.dbQuantidade->text(), "1");
    EXPECT_FALSE(screen.dbQuantidade->allSelected()) << "the next key would replace the first";

    app->typeText("2");
    // With the selection gone, the second key is appended and gives 12. Had the text still been
    // selected, only the 2 would be left.
    EXPECT_EQ(screen.dbQuantidade->text(), "12");
}
