#include "Cli_Est59000/DateWindow.h"
#include "Cli_Est59000/FiltroRetProd.h"
#include "Cli_Est59000/RelProdAcab.h"
#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"

using erpclient::session;
using platform::data::DataSource;
using platform::data::RecordState;

namespace {

bool editing(RecordState state)
{
    return state == RecordState::Insert || state == RecordState::Edit;
}

QDateTime wholeDay(const QDateTime& moment)
{
    return moment.isValid() ? QDateTime(moment.date(), QTime(0, 0)) : QDateTime();
}

} // namespace

void TfrmRetProdAcab::declareScreenCommands()
{
    auto addButton = [this](const QString& name, const QString& hint) {
        auto* button = panMenu->add<erpclient::TButtonFlat>(name);
        button->setHint(hint);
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

    sbtFiltro->onClick = [this] { sbtFiltroClick(); };
    mnuFiltrar->onClick = [this] { sbtFiltroClick(); };
    sbtImprimir->onClick = [this] { sbtImprimirClick(); };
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

bool TfrmRetProdAcab::branchCodeHasFocus() const
{
    return medCdFilial->focused() && !leavingBranchPanel_;
}

bool TfrmRetProdAcab::currentDateInWindow()
{
    if (!cdsRetiProdAcab.active() || !cdsParamFilial.active() || !cdsParamEstoque.active() ||
        cdsParamFilial.isEmpty() || cdsParamEstoque.isEmpty())
        return false;
    auto branch = [this](const char* name) {
        return &cdsParamFilial.fieldByName(QString::fromLatin1(name));
    };
    auto company = [this](const char* name) {
        return &cdsParamEstoque.fieldByName(QString::fromLatin1(name));
    };
    DateWindowRules rules;
    rules.branchBeforeFlag = branch("IDLANCDTMENFIL")->asString();
    rules.branchDaysBefore = branch("NRDIASSAIDFIL")->asInteger();
    rules.companyBeforeFlag = company("IDLANCDTMEN")->asString();
    rules.companyDaysBefore = company("NRDIASSAID")->asInteger();
    rules.branchAfterFlag = branch("IDLANCDTMAIFIL")->asString();
    rules.branchDaysAfter = branch("NRDIASSAIDPDFIL")->asInteger();
    rules.companyAfterFlag = company("IDLANCDTMAI")->asString();
    rules.companyDaysAfter = company("NRDIASSAIDPD")->asInteger();
    const QDate processing = session().DataProc(medCdFilial->text()).date();
    const QDate date =
        cdsRetiProdAcab.fieldByName(QStringLiteral("DTMOVIESTQ")).asDateTime().date();
    return liesInDateWindow(processing, date, rules);
}

void TfrmRetProdAcab::ControlaBotoes(DataSource& source)
{
    const RecordState state = source.state();
    const bool browsing = state == RecordState::Browse;
    const bool changing = editing(state);
    // no list request yet: only the filter command can open one
    const bool listOpen = cdsRetiProdAcab.active();
    const bool listEmpty = cdsRetiProdAcab.isEmpty();
    const platform::data::RecordSet* open = source.dataSet();

    setCommandEnabled(sbtConfirmar, changing && !cdsItemRetAcab.isEmpty());
    // a withdrawal begun by mistake can be dropped before it has items
    setCommandEnabled(sbtCancelar, changing);
    setCommandEnabled(sbtIncluir, browsing && listOpen);
    setCommandEnabled(sbtProcurar, browsing && listOpen && open && !open->isEmpty());
    setCommandEnabled(sbtVerificar, browsing && listOpen);
    setFilterEnabled(!changing && !branchCodeHasFocus());
    dbnPadrao->setEnabled(browsing);
    erpclient::SetChildEnabled(*panFiltro, !changing && !session().ModuFili);
    setPageEnabled(tshFolhaDados, !changing);
    if (!changing)
        setPageEnabled(tshFormulario, !listEmpty);

    const bool alter = browsing && listOpen && currentDateInWindow();
    setCommandEnabled(sbtAlterar, alter);
    setCommandEnabled(sbtExcluir, alter && dtsPadrao.state() == RecordState::Browse && !listEmpty);
    if (pgcPadrao->activePage() == tshFormulario)
        setViewErrorsEnabled(false);
}

void TfrmRetProdAcab::applyDateWindowToAlterDelete()
{
    const bool alter = cdsRetiProdAcab.active() && currentDateInWindow();
    setCommandEnabled(sbtAlterar, alter);
    setCommandEnabled(sbtExcluir, alter && dtsPadrao.state() == RecordState::Browse &&
                                      !cdsRetiProdAcab.isEmpty());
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
    if (cdsRetiProdAcab.state() == RecordState::Insert)
        retProdAcabUnit().dtEvolEstoq = wholeDay(session().DataProc(medCdFilial->text()));
    ControlaBotoes(dtsPadrao);
}

void TfrmRetProdAcab::sbtIncluirClick()
{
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
    cdsRetiProdAcab.fieldByName(QStringLiteral("CDFILIAL")).setString(branch);
    cdsRetiProdAcab.fieldByName(QStringLiteral("CDFILIALSAID")).setString(session().FiliProc);
    cdsRetiProdAcab.fieldByName(QStringLiteral("CDFILIALENTR")).setString(session().FiliProc);
    ControlaBotoes(dtsPadrao);

    dbdDtMoviEstq->setEnabled(true);
    lblDtReti->setEnabled(true);
    dbdDtMoviEstq->setFocus();
    // a bound date edit's date is its field's value
    cdsRetiProdAcab.fieldByName(QStringLiteral("DTMOVIESTQ"))
        .setDateTime(wholeDay(session().DataProc(branch)));

    startFinishedProductLine();
}

void TfrmRetProdAcab::startFinishedProductLine()
{
    cdsItemAcabado.insert();
    auto line = [this](const char* name) -> platform::data::Field& {
        return cdsItemAcabado.fieldByName(QString::fromLatin1(name));
    };
    line("DTLANCMOVI").setDateTime(QDateTime(dbdDtMoviEstq->date(), QTime(0, 0)));
    line("CDFILIAL").setString(session().FiliProc);
    line("NRLANCESTQ")
        .setString(cdsRetiProdAcab.fieldByName(QStringLiteral("NRLANESTENTR")).asString());
    line("CDFILIMOVI").setString(medCdFilial->text());
    line("NRSEQUITEM").setString(QStringLiteral("0001"));
    line("IDTIPOMOVI").setString(QStringLiteral("2"));
    line("IDORDEMCLC").setString(QStringLiteral("2"));
    cdsItemAcabado.post();
}

void TfrmRetProdAcab::sbtAlterarClick()
{
    TfrmPadrao::sbtAlterarClick();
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
    if (editing(cdsRetiProdAcab.state())) {
        if (cdsItemRetAcab.active())
            cdsItemRetAcab.cancel();
        cdsRetiProdAcab.cancel();
        unit.boTestaPost = true;
    }
    unit.inNrSequItem = 0;
    ControlaBotoes(dtsPadrao);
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
