/*
 * Checks the behaviour that screens inherit from the base data-entry, filter and report forms,
 * using small derived classes and the headless backend. Clicks and menu choices go through the
 * Application, which runs the form's virtual handlers; the tests then look at the record set
 * state, the enabled commands and the active page. Dialog answers are scripted on the backend
 * before the action that opens the dialog. The filter and report tests run on the plain
 * HeadlessTest fixture, since they need no branch records.
 */
#include "HeadlessFixture.h"
#include "erpclient/TfrmDadosGerRel.h"
#include "erpclient/TfrmFiltroPadrao.h"
#include "erpclient/TfrmPadrao.h"
#include "platform/data/Abort.h"

using namespace erpclient;
using platform::data::RecordState;
using platform::ui::DialogResult::No;
using platform::ui::DialogResult::Yes;

namespace {

// A data-entry screen derived as the module's screens are: its own record set, handlers that
// run the base first.
class TfrmFiliais : public TfrmPadrao {
public:
    // The members are already built when this body runs, so the data source can be given the
    // record set's address here.
    explicit TfrmFiliais(platform::ui::Application& app) : TfrmPadrao(app, "frmFiliais")
    {
        dtsPadrao.setDataSet(&cdsFilial);
        dbgPadrao->addColumn("CDFILIAL");
        dbgPadrao->addColumn("NMFILIAL");
        lblCodTela->setCaption("TST00001");
    }
    void sbtIncluirClick() override
    {
        // The base call puts the record set into Insert. The fields can be filled only after that,
        // so the state is noted in between to prove the order.
        TfrmPadrao::sbtIncluirClick();
        stateSeenByInclude = cdsFilial.state();
        cdsFilial.fieldByName("CDFILIAL").setString("0009");
        cdsFilial.fieldByName("NMFILIAL").setString("Nova");
    }
    void pgcPadraoChange() override
    {
        TfrmPadrao::pgcPadraoChange();
        ++pageChanges;
    }

    platform::data::RecordSet cdsFilial{"cdsFilial"};
    // Starts as a value other than Insert, so the check fails if the include handler never ran.
    RecordState stateSeenByInclude = RecordState::Inactive;
    int pageChanges = 0;
};

class BaseScreenTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        // The branches are loaded before the form is shown, so it opens on a filled, browsable
        // list.
        screen = &app.createForm<TfrmFiliais>();
        fillBranches(screen->cdsFilial);
        app.show(*screen);
    }

    // Every command and its menu command are enabled together; gives the commands enabled.
    QStringList enabledCommands() const
    {
        QStringList names;
        // The names are gathered in this fixed order, and the expected lists are compared in order
        // too.
        for (TButtonFlat* b : {screen->sbtIncluir, screen->sbtAlterar, screen->sbtExcluir,
                               screen->sbtConfirmar, screen->sbtCancelar, screen->sbtProcurar,
                               screen->sbtVerificar, screen->sbtImprimir}) {
            // The menu name comes from the button name with its first three letters replaced:
            // sbtIncluir gives mnuIncluir.
            const auto* item = screen->find<platform::ui::MenuItem>("mnu" + b->name().mid(3));
            // A missing menu item fails here without being dereferenced, and the loop carries on
            // so that every mismatch is listed.
            EXPECT_TRUE(item && item->enabled() == b->enabled()) << b->name().toStdString();
            if (b->enabled())
                names.append(b->name());
        }
        return names;
    }

    TfrmFiliais* screen = nullptr;
};

// Must keep the order of the loop in enabledCommands, because QStringList equality depends on
// order.
const QStringList kBrowsing = {"sbtIncluir",  "sbtAlterar",   "sbtExcluir",
                               "sbtProcurar", "sbtVerificar", "sbtImprimir"};
const QStringList kEditing = {"sbtConfirmar", "sbtCancelar"};

TEST_F(BaseScreenTest, OpensOnTheBrowsePageWithTheBrowsingCommands)
{
    EXPECT_EQ(screen->pgcPadrao->activePage(), screen->tshFolhaDados);
    EXPECT_TRUE(screen->mnuFolhaDados->checked());
    EXPECT_EQ(screen->dbgPadrao->rowCount(), 3);
    EXPECT_EQ(enabledCommands(), kBrowsing);
    EXPECT_TRUE(screen->dbnPadrao->enabled());
    EXPECT_EQ(screen->sbtIncluir->hint(), "Incluir");
}

TEST_F(BaseScreenTest, IncludeStartsAnInsertThatConfirmPosts)
{
    // The click runs the derived handler, which calls the base and then fills in branch 0009.
    app.click(*screen->sbtIncluir);
    EXPECT_EQ(screen->stateSeenByInclude, RecordState::Insert) << "the base ran first";
    EXPECT_EQ(enabledCommands(), kEditing);
    EXPECT_FALSE(screen->dbnPadrao->enabled());

    app.click(*screen->sbtConfirmar);
    EXPECT_EQ(screen->cdsFilial.state(), RecordState::Browse);
    // Three loaded branches plus the new one make 4, and the insert counts as one change.
    EXPECT_EQ(screen->cdsFilial.recordCount(), 4);
    EXPECT_EQ(screen->cdsFilial.changeCount(), 1);
    EXPECT_EQ(enabledCommands(), kBrowsing);
}

TEST_F(BaseScreenTest, AlterPutsTheRecordIntoEditAndCancelDropsTheChange)
{
    // Positions count from 0, so this is the second branch, "Filial Norte", whose name must be
    // back after the cancel.
    screen->cdsFilial.moveTo(1);
    app.chooseMenu(*screen->mnuAlterar);
    // Stops here if the menu command did not start an edit, as the write below relies on that
    // state.
    ASSERT_EQ(screen->cdsFilial.state(), RecordState::Edit);
    screen->cdsFilial.fieldByName("NMFILIAL").setString("Outro nome");
    app.click(*screen->sbtCancelar);
    EXPECT_EQ(screen->cdsFilial.state(), RecordState::Browse);
    EXPECT_EQ(screen->cdsFilial.fieldByName("NMFILIAL").asString(), "Filial Norte");
    EXPECT_EQ(screen->cdsFilial.changeCount(), 0);
}

TEST_F(BaseScreenTest, DeleteAsksFirstAndOnlyYesDeletes)
{
    screen->cdsFilial.moveTo(2);
    // The answer is queued before the click because the question is asked while the click is being
    // handled.
    backend.expectQuestion("Confirma a exclusão do registro?", No);
    app.click(*screen->sbtExcluir);
    EXPECT_EQ(screen->cdsFilial.recordCount(), 3);

    backend.expectQuestion("Confirma a exclusão do registro?", Yes);
    app.click(*screen->sbtExcluir);
    EXPECT_EQ(screen->cdsFilial.recordCount(), 2);
    // One change after two clicks shows that the refused deletion left no trace.
    EXPECT_EQ(screen->cdsFilial.changeCount(), 1);
    // The question is the text the screen's message table holds under "excl".
    EXPECT_EQ(screen->msgFrmPadrao.Msg("excl"), "Confirma a exclusão do registro?");
}

TEST_F(BaseScreenTest, SearchMovesTheListToTheRecordFound)
{
    backend.expectSearch(2);
    app.click(*screen->sbtProcurar);
    EXPECT_EQ(screen->cdsFilial.recNo(), 2);
}

TEST_F(BaseScreenTest, PageMenuCommandsShowTheirPageAndRunThePageChange)
{
    // Showing the form may already have run the handler, so the counts are measured from here.
    const int before = screen->pageChanges;
    app.chooseMenu(*screen->mnuFormulario);
    EXPECT_EQ(screen->pgcPadrao->activePage(), screen->tshFormulario);
    EXPECT_TRUE(screen->mnuFormulario->checked());
    EXPECT_FALSE(screen->mnuFolhaDados->checked());
    EXPECT_EQ(screen->pageChanges, before + 1);

    // Disabling a page also disables the menu command that leads to it.
    screen->setPageEnabled(screen->tshFormulario, false);
    EXPECT_FALSE(screen->mnuFormulario->enabled());
    // Changing the page through the page control, without the menu, must run the same handler.
    app.setPage(*screen->pgcPadrao, *screen->tshFolhaDados);
    EXPECT_EQ(screen->pageChanges, before + 2);
}

TEST_F(BaseScreenTest, ClosingReleasesTheScreen)
{
    // Counted before closing, because the form must not be touched through the pointer afterwards.
    const int forms = int(app.forms().size());
    app.closeForm(*screen);
    EXPECT_EQ(int(app.forms().size()), forms - 1);
}

// ---- filter dialog ---------------------------------------------------------------------

class TfrmFiltro : public TfrmFiltroPadrao {
public:
    explicit TfrmFiltro(platform::ui::Application& app) : TfrmFiltroPadrao(app, "frmFiltro") {}
    // A refusal throws before the base handler runs, so the dialog is never marked as confirmed.
    // This is how a derived filter rejects bad input.
    void sbtConfirmaClick() override
    {
        if (refuse)
            throw platform::Abort{};
        TfrmFiltroPadrao::sbtConfirmaClick();
    }
    bool refuse = false;
};

TEST_F(HeadlessTest, FilterDialogClosesConfirmedOrUnconfirmedAndSurvivesClosing)
{
    auto& dialog = app.createForm<TfrmFiltro>();
    // Builds a handler that clicks the given button while the dialog is modal and returns the
    // result that click left. The button pointer is captured by value, since the handler runs
    // after this lambda has returned.
    const auto clicking = [this](TButtonFlat* button) {
        return [this, button](platform::ui::Form& form) {
            app.click(*button);
            return form.modalResult();
        };
    };
    backend.expectModal("frmFiltro", clicking(dialog.sbtCancel));
    EXPECT_EQ(app.showModal(dialog), platform::ui::DialogResult::Cancel);
    backend.expectModal("frmFiltro", clicking(dialog.sbtConfirma));
    EXPECT_EQ(app.showModal(dialog), platform::ui::DialogResult::Ok);
    EXPECT_TRUE(app.forms().contains(&dialog)) << "closing only hides it";

    dialog.refuse = true;
    backend.expectModal("frmFiltro", [&](platform::ui::Form& form) {
        // Starts from None, so an Ok left over from the previous showing cannot be mistaken for
        // the result of the refused click.
        form.setModalResult(platform::ui::DialogResult::None);
        app.click(*dialog.sbtConfirma);
        return form.modalResult();
    });
    EXPECT_EQ(app.showModal(dialog), platform::ui::DialogResult::None)
        << "a refused confirm stays open";
}

// ---- report dialog -----------------------------------------------------------------------

TEST_F(HeadlessTest, ReportDialogHandsItselfToThePreviewEngine)
{
    auto& dialog = app.createForm<TfrmDadosGerRel>("frmRel");
    dialog.lblCodRel->setCaption("EST592");
    app.show(dialog);
    app.click(*dialog.sbtPreview);
    // With no preview engine set, the button reports an error instead of opening anything.
    EXPECT_EQ(backend.lastError(), "Visualização de relatórios não disponível.");

    QString previewed;
    // The engine is static, so it serves all dialogs of this type. It receives the dialog itself
    // and can read the report code from its label.
    TfrmDadosGerRel::setPreviewEngine(
        [&](TfrmDadosGerRel& d) { previewed = d.lblCodRel->caption(); });
    app.click(*dialog.sbtPreview);
    // The engine refers to the local string above, so it is removed before the test returns.
    TfrmDadosGerRel::setPreviewEngine({});
    EXPECT_EQ(previewed, "EST592");
    EXPECT_NE(dialog.grbDadosRel, nullptr);
    EXPECT_NE(dialog.find<platform::ui::ListBox>("cbbReportNames"), nullptr);
}

} // namespace
