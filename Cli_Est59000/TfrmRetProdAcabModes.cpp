#include "Cli_Est59000/CommandStates.h"
#include "Cli_Est59000/DateWindow.h"
#include "Cli_Est59000/FiltroRetProd.h"
#include "Cli_Est59000/RelProdAcab.h"
#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "collaborators/ColumnNames.h"

#include <QScopedValueRollback>

using erpclient::session;
using platform::data::DataSource;
using platform::data::RecordState;

namespace {

// Cuts a moment to midnight of its own day, so 14:35 becomes 00:00 of the same date. An invalid
// moment stays invalid instead of turning into a date.
QDateTime wholeDay(const QDateTime& moment)
{
    return moment.isValid() ? QDateTime(moment.date(), QTime(0, 0)) : QDateTime();
}

} // namespace

// Each of the two commands gets a button and a menu item, kept in members so that setFilterEnabled
// and setViewErrorsEnabled can switch the pair together. They start disabled and wait for the
// first ControlaBotoes.
void TfrmRetProdAcab::declareScreenCommands()
{
    auto addButton = [this](const QString& name, const QString& hint) {
        auto* button = panMenu->add<erpclient::TButtonFlat>(name);
        button->setHint(hint);
        // The icon is named after the button without its three-letter prefix: sbtVisualizaErros
        // gives "visualizaerros". Renaming a button therefore changes the icon it asks for.
        button->iconName = name.mid(3).toLower();
        button->setEnabled(false);
        return button;
    };
    auto addMenu = [this](const QString& name, const QString& caption, const QString& hint,
                          const QString& shortcut) {
        auto* item = mnuManutencao->add<platform::ui::MenuItem>(name);
        item->setCaption(caption);
        item->setHint(hint);
        item->setShortcut(shortcut);
        item->setEnabled(false);
        return item;
    };
    sbtFiltro = addButton(QStringLiteral("sbtFiltro"), QStringLiteral("Filtrar"));
    mnuFiltrar = addMenu(QStringLiteral("mnuFiltrar"), QStringLiteral("&Filtrar"),
                         QStringLiteral("EST59100"), QStringLiteral("Ctrl+L"));
    sbtVisualizaErros =
        addButton(QStringLiteral("sbtVisualizaErros"), QStringLiteral("Visualizar Erros"));
    mnuVisualizaErros =
        addMenu(QStringLiteral("mnuVisualizaErros"), QStringLiteral("&Visualizar Erros"), QString(),
                QStringLiteral("Ctrl+E"));
}

void TfrmRetProdAcab::setFilterEnabled(bool enabled)
{
    sbtFiltro->setEnabled(enabled);
    mnuFiltrar->setEnabled(enabled);
}

void TfrmRetProdAcab::setViewErrorsEnabled(bool enabled)
{
    sbtVisualizaErros->setEnabled(enabled);
    mnuVisualizaErros->setEnabled(enabled);
}

bool TfrmRetProdAcab::branchCodeKeepsFocus() const
{
    // while the branch panel's exit runs the branch code still holds the focus, but is losing it
    return focusTarget() == medCdFilial;
}

bool TfrmRetProdAcab::currentDateInWindow()
{
    // without company parameters the branch's own rules still hold, as for a typed date
    if (!cdsRetiProdAcab.active() || !cdsParamFilial.active() || cdsParamFilial.isEmpty())
        return false;
    const QDate processing = session().DataProc(medCdFilial->text()).date();
    const QDate date = cdsRetiProdAcab.fieldByName(column::DTMOVIESTQ).asDateTime().date();
    return liesInDateWindow(processing, date, withdrawalDateRules());
}

ScreenFacts TfrmRetProdAcab::screenFacts(DataSource& source)
{
    const platform::data::RecordSet* rows = source.dataSet();
    ScreenFacts facts;
    facts.state = source.state();
    facts.listOpen = cdsRetiProdAcab.active();
    facts.listEmpty = cdsRetiProdAcab.isEmpty();
    facts.sourceRowsEmpty = !rows || rows->isEmpty();
    facts.itemsEmpty = cdsItemRetAcab.isEmpty();
    facts.listBrowsing = dtsPadrao.state() == RecordState::Browse;
    facts.currentDateInWindow = currentDateInWindow();
    facts.branchCodeKeepsFocus = branchCodeKeepsFocus();
    facts.branchBound = session().ModuFili;
    facts.branchRefused = branchRefused_;
    facts.formPageShown = pgcPadrao->activePage() == tshFormulario;
    return facts;
}

// The source passed decides the state and the row count used. The rest of the facts come from the
// form's own sets and the session.
void TfrmRetProdAcab::ControlaBotoes(DataSource& source)
{
    const CommandStates commands = commandStates(screenFacts(source));
    setCommandEnabled(sbtConfirmar, commands.confirmar);
    setCommandEnabled(sbtCancelar, commands.cancelar);
    setCommandEnabled(sbtIncluir, commands.incluir);
    setCommandEnabled(sbtProcurar, commands.procurar);
    setCommandEnabled(sbtVerificar, commands.verificar);
    setFilterEnabled(commands.filtro);
    dbnPadrao->setEnabled(commands.navigator);
    erpclient::SetChildEnabled(*panFiltro, commands.branchPanel);
    setPageEnabled(tshFolhaDados, commands.browsePage);
    // The form page and the error command are optional results: without a value they keep the
    // state they have, which is not the same as being disabled.
    if (commands.formPage)
        setPageEnabled(tshFormulario, *commands.formPage);
    setCommandEnabled(sbtAlterar, commands.alterar);
    setCommandEnabled(sbtExcluir, commands.excluir);
    if (commands.visualizaErros)
        setViewErrorsEnabled(*commands.visualizaErros);
}

void TfrmRetProdAcab::dtsPadraoStateChange()
{
    TfrmPadrao::dtsPadraoStateChange();
    // the pages stay reachable whatever state the list is in
    pgcPadrao->setEnabled(true);
    const RecordState state = dtsPadrao.state();
    // the finished product of a posted withdrawal cannot be changed
    dbeProdAcab->setEnabled(state == RecordState::Insert);
    btnProdAcab->setEnabled(state == RecordState::Insert);
    // The stock date is set again from the processing date at each state change during an insert.
    // sendConfirmation later passes it to the server.
    if (cdsRetiProdAcab.state() == RecordState::Insert)
        retProdAcabUnit().dtEvolEstoq = wholeDay(session().DataProc(medCdFilial->text()));
    ControlaBotoes(dtsPadrao);
    // an empty list leaves the form page nothing to show, and it is disabled now
    if (!cdsRetiProdAcab.editing() && cdsRetiProdAcab.isEmpty() &&
        pgcPadrao->activePage() == tshFormulario) {
        pgcPadrao->SetActivePage(tshFolhaDados);
        pgcPadraoChange();
    }
}

void TfrmRetProdAcab::sbtIncluirClick()
{
    // the new row's page change puts the focus on the item grid: leaving the header then would
    // check the new withdrawal's blank header, so it is left while the current one is browsed
    if (grbDados->contains(activeControl()))
        dbgItens->setFocus();
    for (platform::data::RecordSet* lines : {&cdsItemAcabado, &cdsItemRetAcab}) {
        if (!lines->active())
            lines->createDataSet();
        else if (!lines->isEmpty() || lines->changeCount() > 0)
            lines->emptyDataSet();
    }
    TfrmPadrao::sbtIncluirClick();

    pgcPadrao->setEnabled(true);
    setPageEnabled(tshFormulario, true);
    pgcPadrao->SetActivePage(tshFormulario);

    const QString branch = medCdFilial->text();
    cdsRetiProdAcab.fieldByName(column::CDFILIAL).setString(branch);
    cdsRetiProdAcab.fieldByName(column::CDFILIALSAID).setString(session().FiliProc);
    cdsRetiProdAcab.fieldByName(column::CDFILIALENTR).setString(session().FiliProc);
    ControlaBotoes(dtsPadrao);

    dbdDtMoviEstq->setEnabled(true);
    lblDtReti->setEnabled(true);
    dbdDtMoviEstq->setFocus();
    // a bound date edit's date is its field's value
    cdsRetiProdAcab.fieldByName(column::DTMOVIESTQ)
        .setDateTime(wholeDay(session().DataProc(branch)));

    startFinishedProductLine();
}

// Posts the single finished-product line, numbered 0001. It reads the date input, so
// sbtIncluirClick gives the header its date first. Quantity and values are filled at confirmation
// by valueFinishedProductLine.
void TfrmRetProdAcab::startFinishedProductLine()
{
    cdsItemAcabado.insert();
    cdsItemAcabado.fieldByName(column::DTLANCMOVI)
        .setDateTime(QDateTime(dbdDtMoviEstq->date(), QTime(0, 0)));
    // Here CDFILIAL takes the session's FiliProc and CDFILIMOVI the branch typed, whereas the
    // header's CDFILIAL holds the branch typed.
    cdsItemAcabado.fieldByName(column::CDFILIAL).setString(session().FiliProc);
    cdsItemAcabado.fieldByName(column::NRLANCESTQ)
        .setString(cdsRetiProdAcab.fieldByName(column::NRLANESTENTR).asString());
    cdsItemAcabado.fieldByName(column::CDFILIMOVI).setString(medCdFilial->text());
    cdsItemAcabado.fieldByName(column::NRSEQUITEM).setString(QStringLiteral("0001"));
    cdsItemAcabado.fieldByName(column::IDTIPOMOVI).setString(QStringLiteral("2"));
    cdsItemAcabado.fieldByName(column::IDORDEMCLC).setString(QStringLiteral("2"));
    cdsItemAcabado.post();
}

void TfrmRetProdAcab::sbtAlterarClick()
{
    TfrmPadrao::sbtAlterarClick();
    // the page change shows the type only while browsing: an alter begun on the list would
    // leave the type input empty, or another withdrawal's
    showWithdrawalType();
    pgcPadrao->SetActivePage(tshFormulario);
    dbdDtMoviEstq->setEnabled(true);
    dbdDtMoviEstq->setFocus();
    pgcPadraoChange();
    ControlaBotoes(dtsPadrao);
}

void TfrmRetProdAcab::sbtCancelarClick()
{
    if (msgPadrao.ShowMsg(QStringLiteral("Canc_Lanc"), erpclient::MsgDlgType::Confirmation,
                          platform::ui::Buttons::YesNo) != platform::ui::DialogResult::Yes)
        return;
    RetProdAcabUnit& unit = retProdAcabUnit();
    if (cdsRetiProdAcab.editing()) {
        if (cdsItemRetAcab.active())
            cdsItemRetAcab.cancel();
        {
            // the lines of the row the cancel lands on are the refresh's to load: a read that
            // failed inside the cancel would undo it and leave the new withdrawal without lines
            const QScopedValueRollback held(lineLoadHeld_, true);
            cdsRetiProdAcab.cancel();
            // a refused confirmation had posted the change locally: it goes too, whether or not
            // the refresh below reaches the server
            cdsRetiProdAcab.revertRecord();
        }
        unit.boTestaPost = true;
    }
    unit.inNrSequItem = 0;
    ControlaBotoes(dtsPadrao);
    // the lines rescaled, valued or placed for the change go with it: the refresh reads them
    // again as posted
    sbtVerificarClick();
    pgcPadraoChange();
}

void TfrmRetProdAcab::sbtFiltroClick()
{
    // a confirmed dialog has loaded the list itself
    CriaFiltroRetProd();
}

void TfrmRetProdAcab::sbtImprimirClick()
{
    CriaRelProdAcab();
}
