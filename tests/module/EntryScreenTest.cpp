/*
 * Opens the withdrawal entry screen against the test server and follows the branch through its
 * life: proposed at opening, typed or picked, checked, refused or taken, and dropped on closing.
 * Leaving the branch input pads the code, loads the branch's parameters and, if they allow it,
 * adapts the header inputs and opens the filter. Answers to the filter and to lookups are queued
 * before the action that opens them, while the backend collects the errors shown. The session is
 * shared state that the screen reads on opening, so tests change its branch settings before
 * openScreen.
 */
#include "ModuleFixture.h"
#include "erpclient/testing/FaultInjectingTransport.h"

#include <QLibrary>

namespace {

using platform::ui::Color;

class EntryScreenTest : public ModuleTest {};

TEST_F(EntryScreenTest, TheHostFindsTheEntryPointsInTheModuleLibrary)
{
    QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/libEst59000.so"));
    ASSERT_TRUE(module.load()) << module.errorString().toStdString();
    // The lookup takes each name literally, so the entry points must be exported with C linkage; a
    // mangled name would not resolve.
    for (const char* symbol : {"IniProc", "ModuleLoad", "ModuleUnload"})
        EXPECT_NE(module.resolve(symbol), nullptr) << symbol;
}

// Opening only proposes the session's branch: code and name are filled in and the focus waits on
// the input. The checks on the branch run when it is left, so no parameters are loaded yet.
TEST_F(EntryScreenTest, OpeningConnectsLoadsTheTypesAndTakesTheSessionsBranch)
{
    TfrmRetProdAcab& screen = openScreen();

    EXPECT_TRUE(retProdAcabUnit().boIdCriado);
    EXPECT_EQ(app->activeForm(), &screen);
    EXPECT_EQ(screen.caption(), "Retirada para Produto Acabado");
    EXPECT_TRUE(screen.netRetProdAcab.Connected());
    EXPECT_TRUE(screen.netEstoque.Connected());
    EXPECT_TRUE(screen.netInfoProd.Connected());
    EXPECT_EQ(screen.netRetProdAcab.Port, server->port());
    EXPECT_GT(screen.cdsTipoReti.recordCount(), 0);
    EXPECT_FALSE(screen.cdsErros.active());
    EXPECT_EQ(screen.cdsItemRetAcab.fieldByName("CDPRODUTO").def().tag, 1);
    EXPECT_EQ(screen.cdsItemRetAcab.fieldByName("VRUNILANCTO").def().tag, 1);
    EXPECT_EQ(screen.cdsRetiProdAcab.fieldByName("CDARVPROD").def().editMask,
              erpclient::session().DBPict(0));

    EXPECT_EQ(screen.medCdFilial->text(), "0001");
    EXPECT_EQ(screen.edtNmFilial->text(), "Matriz São Paulo");
    EXPECT_EQ(focusedName(*app), "medCdFilial");
    EXPECT_EQ(erpclient::session().MsgEventForm.owner(), &screen);
    EXPECT_FALSE(screen.cdsParamFilial.active()) << "a free branch is loaded when it is left";
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
}

// Compares addresses: the second call has to return the very form the first one made, and the
// application must still list just one.
TEST_F(EntryScreenTest, ASecondIniProcShowsTheSameScreen)
{
    TfrmRetProdAcab& screen = openScreen();
    EXPECT_EQ(&openScreen(), &screen);
    EXPECT_EQ(app->forms().size(), 1);
}

TEST_F(EntryScreenTest, BranchTypedShortIsPaddedBeforeItsParametersAreAsked)
{
    // Differs from the code typed below, so the "0001" expected later can come only from padding
    // "1", not from the branch proposed at opening.
    erpclient::session().FiliProc = "0002";
    TfrmRetProdAcab& screen = openScreen();
    cancelFilterWhenItOpens();

    chooseBranch(screen, "1");

    EXPECT_EQ(screen.medCdFilial->text(), "0001");
    ASSERT_TRUE(screen.cdsParamFilial.active());
    EXPECT_EQ(screen.cdsParamFilial.fieldByName("CDFILIAL").asString(), "0001");
    EXPECT_EQ(screen.cdsParamEstoque.recordCount(), 1);
    EXPECT_EQ(screen.edtNmFilial->text(), "Matriz São Paulo");
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
    EXPECT_EQ(focusedName(*app), "medCdFilial") << "the filter was not confirmed";
}

// One refused code with the message it gives. paramsLoadedFor tells how far the check got: "6" is
// padded to "0006", its row is loaded and then found inactive, whereas "99" finds no row at all.
struct RefusedBranch {
    const char* name;
    QString typed;
    QString error;
    QString paramsLoadedFor; ///< empty: no parameters row for the code
};

// Found by GoogleTest through argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const RefusedBranch& c, std::ostream* os)
{
    *os << c.name;
}

class BranchRefusalTest : public ModuleTest, public testing::WithParamInterface<RefusedBranch> {};

TEST_P(BranchRefusalTest, ShowsWhyAndKeepsTheFocusOnTheBranch)
{
    const RefusedBranch& c = GetParam();
    TfrmRetProdAcab& screen = openScreen();
    screen.dbeCdAlmox->setEnabled(false); // must stay as it is: no adaptation after a refusal

    chooseBranch(screen, c.typed);

    EXPECT_EQ(backend.errors(), QStringList{c.error});
    EXPECT_EQ(focusedName(*app), "medCdFilial");
    EXPECT_FALSE(screen.dbeCdAlmox->enabled());
    // Both sides are true when no row is expected, so a blank or unknown code must leave the
    // dataset empty; a refusal based on the row must leave it filled.
    EXPECT_EQ(screen.cdsParamFilial.isEmpty(), c.paramsLoadedFor.isEmpty());
    if (!c.paramsLoadedFor.isEmpty()) {
        EXPECT_EQ(screen.cdsParamFilial.fieldByName("CDFILIAL").asString(), c.paramsLoadedFor);
    }
}

// Each name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Branches, BranchRefusalTest,
    testing::Values(RefusedBranch{"Blank", "", "Filial deve ser informada.", ""},
                    RefusedBranch{"Unknown", "99", "Filial não cadastrada.", ""},
                    RefusedBranch{"Inactive", "6", "Filial 0006 inativa.", "0006"},
                    RefusedBranch{"NotControllingStock", "3", "Filial não controla estoque.",
                                  "0003"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryScreenTest, AnErrorAnswerForTheBranchParametersStopsTheExit)
{
    auto plan = std::make_shared<erpclient::testing::FaultPlan>();
    // Installed before the screen opens, so that the connections made on opening already go
    // through the fault plan.
    erpclient::setTransportFactory(erpclient::testing::FaultInjectingTransport::factory(plan));
    TfrmRetProdAcab& screen = openScreen();
    screen.dbeCdAlmox->setEnabled(false);
    // Armed only after opening, whose own calls must go through; the failure is then met by the
    // request for the branch parameters.
    plan->serverException("Falha interna simulada.");

    chooseBranch(screen, "4");
    // The factory is process-wide. An empty one ends the injection before anything else makes a
    // connection.
    erpclient::setTransportFactory({});

    EXPECT_EQ(backend.errors(), QStringList{"Falha interna simulada."});
    EXPECT_EQ(focusedName(*app), "medCdFilial");
    EXPECT_FALSE(screen.cdsParamFilial.active());
    EXPECT_FALSE(screen.dbeCdAlmox->enabled()) << "no adaptation for a branch never loaded";
}

// With ModuFili set the user cannot choose the branch, so the steps that normally follow leaving
// the input happen during opening. The disabled panel cannot take the focus, which goes to the
// list instead.
TEST_F(EntryScreenTest, ABoundBranchIsTakenAtOnceWithThePanelDisabled)
{
    erpclient::session().ModuFili = true;
    erpclient::session().FiliProc = "0004";
    // Queued before openScreen here, not before chooseBranch, because a bound branch brings up the
    // filter while the screen is still opening.
    cancelFilterWhenItOpens();
    TfrmRetProdAcab& screen = openScreen();

    EXPECT_FALSE(screen.medCdFilial->enabled());
    EXPECT_FALSE(screen.btpFilial->enabled());
    EXPECT_FALSE(screen.lblFilial->enabled());
    EXPECT_FALSE(screen.tshFormulario->enabled());
    EXPECT_EQ(focusedName(*app), "dbgPadrao");
    EXPECT_EQ(screen.medCdFilial->text(), "0004");
    ASSERT_TRUE(screen.cdsParamFilial.active());
    EXPECT_EQ(screen.cdsParamFilial.fieldByName("CDFILIAL").asString(), "0004");
    EXPECT_TRUE(screen.dbeCdAlmox->enabled());
    EXPECT_FALSE(screen.dbeCdLocal->enabled());
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
}

// The same refusal as for a typed "3", but met during opening. The focus ends on the list rather
// than on the branch input, as the user has no other branch to enter.
TEST_F(EntryScreenTest, ABoundBranchThatControlsNoStockIsRefused)
{
    erpclient::session().ModuFili = true;
    erpclient::session().FiliProc = "0003";
    TfrmRetProdAcab& screen = openScreen();

    EXPECT_EQ(backend.errors(), QStringList{"Filial não controla estoque."});
    EXPECT_EQ(focusedName(*app), "dbgPadrao");
    EXPECT_EQ(screen.dbeCdAlmox->color(), Color::InfoBk) << "no adaptation after a refusal";
    // nothing of the refused branch can be listed, not even after a page change
    EXPECT_FALSE(screen.sbtFiltro->enabled());
    app->setPage(*screen.pgcPadrao, *screen.tshFolhaDados);
    EXPECT_FALSE(screen.sbtFiltro->enabled());
}

// The flags say which groups of header inputs a branch uses; the code is the full one its short
// form is padded to.
struct BranchInputs {
    const char* name;
    QString branch;
    bool warehouses, locations, lots;
};

void PrintTo(const BranchInputs& c, std::ostream* os)
{
    *os << c.name;
}

class HeaderAdaptationTest : public ModuleTest, public testing::WithParamInterface<BranchInputs> {};

TEST_P(HeaderAdaptationTest, InputsFollowWhatTheBranchUses)
{
    const BranchInputs& c = GetParam();
    TfrmRetProdAcab& screen = openScreen();
    cancelFilterWhenItOpens();
    chooseBranch(screen, c.branch);
    // A refused branch skips the adaptation, so going on would only report misleading input
    // states.
    ASSERT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();

    // State and colour have to change together: a used input is enabled and InfoBk, an unused one
    // disabled and BtnFace. The trace names the input, since the same two checks serve them all.
    auto expectInput = [](const platform::ui::Control* input, bool used) {
        SCOPED_TRACE(input->name().toStdString());
        EXPECT_EQ(input->enabled(), used);
        EXPECT_EQ(input->color(), used ? Color::InfoBk : Color::BtnFace);
    };
    expectInput(screen.dbeCdAlmox, c.warehouses);
    EXPECT_EQ(screen.btpAlmox->enabled(), c.warehouses);
    expectInput(screen.dbeCdLocal, c.locations);
    EXPECT_EQ(screen.btpLocal->enabled(), c.locations);
    // Lot, sub-lot and the lot button hang on a single flag, unlike warehouse and location, which
    // have one each.
    expectInput(screen.dbeNrLote, c.lots);
    expectInput(screen.dbeSubLote, c.lots);
    EXPECT_EQ(screen.btnLote->enabled(), c.lots);
}

// From "0002" through "0004" and "0005" to "0001", each branch uses one group more than the one
// before, so an input tied to the wrong flag shows up in at least one case.
INSTANTIATE_TEST_SUITE_P(SeedBranches, HeaderAdaptationTest,
                         testing::Values(BranchInputs{"EverythingUsed", "0001", true, true, true},
                                         BranchInputs{"NothingUsed", "0002", false, false, false},
                                         BranchInputs{"WarehousesOnly", "0004", true, false, false},
                                         BranchInputs{"WarehousesAndLocations", "0005", true, true,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryScreenTest, BranchLookupListsEveryBranchAndTakesThePick)
{
    TfrmRetProdAcab& screen = openScreen();
    // The index counts from zero: 1 takes the second of the six branches, "0002". It is queued
    // first because the click opens the lookup.
    backend.expectPick(1);

    app->click(*screen.btpFilial);

    EXPECT_EQ(screen.qryFilial.recordSet().recordCount(), 6);
    EXPECT_EQ(screen.medCdFilial->text(), "0002");
    EXPECT_EQ(screen.edtNmFilial->text(), "Filial Campinas");
}

// Starts with the list of "0001" on screen and picks "0002". The pick must close the old list and
// return the focus to the branch input, so that leaving it runs the same checks as for a typed
// code.
TEST_F(EntryScreenTest, ABranchPickedWhileBrowsingIsEnteredAndCheckedAsATypedOne)
{
    TfrmRetProdAcab& screen = openScreen();
    listEveryWithdrawalWhenTheFilterOpens();
    chooseBranch(screen, "1");
    ASSERT_TRUE(screen.cdsRetiProdAcab.active());
    ASSERT_TRUE(screen.dbeCdAlmox->enabled()) << "the head office keeps warehouses";

    backend.expectPick(1);
    app->click(*screen.btpFilial);
    EXPECT_EQ(focusedName(*app), "medCdFilial");
    EXPECT_FALSE(screen.cdsRetiProdAcab.active()) << "the list of the branch left behind";

    // The new branch opens the filter a second time, so it needs another answer.
    listEveryWithdrawalWhenTheFilterOpens();
    // Moving the focus to the list is what leaves the branch input and sets off its checks.
    app->focus(*screen.dbgPadrao);
    EXPECT_TRUE(screen.cdsRetiProdAcab.active());
    EXPECT_EQ(screen.cdsRetiProdAcab.fieldByName("CDFILIAL").asString(), "0002");
    EXPECT_FALSE(screen.dbeCdAlmox->enabled()) << "Campinas keeps none";
    // Proves that the queued answers were used, and so that the dialogs they were meant for did
    // open.
    EXPECT_EQ(backend.pendingExpectations(), 0);
}

TEST_F(EntryScreenTest, ABranchLookupClosedWithoutAPickKeepsTheBranchsOwnSegment)
{
    TfrmRetProdAcab& screen = openScreen();
    listEveryWithdrawalWhenTheFilterOpens();
    chooseBranch(screen, "2");
    const int rows = screen.cdsRetiProdAcab.recordCount();
    // With no rows to begin with, the equal count expected below would prove nothing.
    ASSERT_GT(rows, 0);

    backend.expectPick(std::nullopt);
    app->click(*screen.btpFilial);
    // Lists again with the filter already confirmed; the count would differ if the cancelled
    // lookup had changed what the listing is restricted to.
    app->click(*screen.sbtVerificar);

    EXPECT_EQ(screen.cdsRetiProdAcab.recordCount(), rows) << "Campinas has no segment of its own";
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
}

// Opening has filled in the name of the session's branch, so the empty name can only result from
// the edit; otherwise the old name would stand beside the new code.
TEST_F(EntryScreenTest, ChangingTheBranchCodeBlanksItsName)
{
    TfrmRetProdAcab& screen = openScreen();
    app->typeInto(*screen.medCdFilial, "5");
    EXPECT_EQ(screen.edtNmFilial->text(), "");
}

TEST_F(EntryScreenTest, ASecondActivationOnlyReinstallsTheHookAndThePanel)
{
    TfrmRetProdAcab& screen = openScreen();
    cancelFilterWhenItOpens();
    chooseBranch(screen, "4");
    // Another form has to become active first, so that activating the screen below is a real
    // change.
    auto& other = app->createForm<platform::ui::Form>(QStringLiteral("frmOutra"));
    app->show(other);
    // Clears the hook and turns on the bound branch, so that the hook's owner and the disabled
    // panel checked below can only come from the second activation.
    erpclient::session().MsgEventForm.clear();
    erpclient::session().ModuFili = true;
    // Branch "0004" uses warehouses, so adapting the header again would enable this input; its
    // staying disabled shows that the step was not repeated.
    screen.dbeCdAlmox->setEnabled(false);

    app->activate(screen);

    EXPECT_EQ(erpclient::session().MsgEventForm.owner(), &screen);
    EXPECT_FALSE(screen.medCdFilial->enabled());
    EXPECT_EQ(screen.medCdFilial->text(), "0004");
    EXPECT_EQ(screen.cdsParamFilial.fieldByName("CDFILIAL").asString(), "0004");
    EXPECT_FALSE(screen.dbeCdAlmox->enabled()) << "the branch was not taken again";
    EXPECT_EQ(focusedName(*app), "medCdFilial");
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.errors().join('\n').toStdString();
}

TEST_F(EntryScreenTest, ClosingDisconnectsAndTheNextIniProcMakesANewScreen)
{
    TfrmRetProdAcab& screen = openScreen();
    cancelFilterWhenItOpens();
    chooseBranch(screen, "4");
    // Starts as true so that the test also fails if the close handler never runs.
    bool connectedAfterClose = true;
    // The screen's own handler is kept and called first by the replacement, which then reads the
    // connections while the form still exists. After closeForm the form is gone and only its
    // address may be used.
    auto closeOfScreen = screen.onClose;
    screen.onClose = [&](platform::ui::CloseAction& action) {
        closeOfScreen(action);
        connectedAfterClose = screen.netRetProdAcab.Connected() || screen.netEstoque.Connected() ||
                              screen.netInfoProd.Connected();
    };

    app->closeForm(screen);

    EXPECT_FALSE(connectedAfterClose);
    EXPECT_FALSE(retProdAcabUnit().boIdCriado);
    EXPECT_EQ(retProdAcabUnit().frmRetProdAcab, nullptr);
    EXPECT_FALSE(app->forms().contains(&screen));
    EXPECT_FALSE(erpclient::session().MsgEventForm.isSet());

    // The new screen starts from the session's branch again, not from the "0004" chosen before,
    // and has no parameters loaded.
    TfrmRetProdAcab& again = openScreen();
    EXPECT_EQ(again.medCdFilial->text(), "0001");
    EXPECT_TRUE(again.netRetProdAcab.Connected());
    EXPECT_FALSE(again.cdsParamFilial.active());
}

} // namespace
