/*
 * Builds the entry screen, prepares it when it is created and activated, and takes it down again.
 * CriaRetiProdAcab makes the form or shows the existing one. The constructor declares the record
 * sets and controls and registers the screen with the filter, error and report units, which the
 * destructor undoes. FormCreate then connects to the servers and loads the withdrawal types, while
 * FormActivate settles which branch the screen starts on. The flag boIdCriado in RetProdAcabUnit
 * links closing to the next opening.
 */
#include "Cli_Est59000/TfrmRetProdAcab.h"

#include "Cli_Est59000/RelProdAcab.h"
#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59100/FiltroProdAcabUnit.h"
#include "Cli_Est59200/RelRetProdAcabUnit.h"
#include "Cli_Est59300/VisualErrosUnit.h"
#include "collaborators/ColumnNames.h"
#include "collaborators/RdmRetProdAcab.h"
#include "collaborators/ServerAnswer.h"
#include "platform/ui/Application.h"

using erpclient::session;
using platform::data::RecordState;

TfrmRetProdAcab::TfrmRetProdAcab(platform::ui::Application& application)
    : TfrmPadrao(application, QStringLiteral("frmRetProdAcab"))
{
    setCaption(QStringLiteral("Retirada para Produto Acabado"));
    lblCodTela->setCaption(QStringLiteral("EST59000"));
    dtsPadrao.setDataSet(&cdsRetiProdAcab);

    declareDataSets();
    declareQueries();
    declareMessages();
    declareBranchPanel();
    declareBrowsePage();
    declareFormPage();
    declareLookupButtons();
    declareScreenCommands();
    declareErrorMenu();

    netRetProdAcab.ServerName = QStringLiteral("Est59000.rdmRetProdAcab");
    netEstoque.ServerName = QStringLiteral("Est00000.rdmEstoque");
    netInfoProd.ServerName = QStringLiteral("Est00000.rdmEstoque");
    for (erpclient::TNetConnection* net : {&netRetProdAcab, &netEstoque, &netInfoProd})
        net->ThrowException = false;

    // Must follow the declare calls: the control pointers have no initial value in the class, and
    // the handlers are bound to those controls.
    bindEvents();
    filtroProdAcabUnit().listOwner = this;
    visualErrosUnit().errorRecords = &cdsErros;
    relRetProdAcabUnit().source = this;
}

TfrmRetProdAcab::~TfrmRetProdAcab()
{
    // the units must not keep pointing at a released screen
    if (retProdAcabUnit().frmRetProdAcab == this)
        retProdAcabUnit().frmRetProdAcab = nullptr;
    // Each unit is cleared only if it still points here, so a screen registered later keeps its
    // place when this one is released.
    if (filtroProdAcabUnit().listOwner == this)
        filtroProdAcabUnit().listOwner = nullptr;
    if (visualErrosUnit().errorRecords == &cdsErros)
        visualErrosUnit().errorRecords = nullptr;
    if (relRetProdAcabUnit().source == this)
        relRetProdAcabUnit().source = nullptr;
    // the header inputs let go of the list while the record sets their change handlers touch
    // still exist
    dtsPadrao.setDataSet(nullptr);
}

void TfrmRetProdAcab::FormCreate()
{
    TfrmPadrao::FormCreate();
    netRetProdAcab.Connect();
    netEstoque.Connect();
    netInfoProd.Connect();

    RetProdAcabUnit& unit = retProdAcabUnit();
    // The unit's values outlive the screen, so the two insertion and deletion guards are set again
    // for each new form.
    unit.boInsere = false;
    unit.boDelete = true;
    cdsItemRetAcab.fieldByName(column::CDPRODUTO).def().tag = 1;
    cdsItemRetAcab.fieldByName(column::VRUNILANCTO).def().tag = 1;

    // cdsErros starts empty and without fields: they come with the first error packet
    cdsTipoReti.setData(
        collaborators::packetOf(collaborators::RdmRetProdAcab::GetTipoReti(netRetProdAcab)));
}

void TfrmRetProdAcab::FormActivate()
{
    const QString productMask = session().DBPict(0);
    cdsRetiProdAcab.fieldByName(column::CDARVPROD).def().editMask = productMask;
    cdsItemRetAcab.fieldByName(column::CDARVPROD).def().editMask = productMask;

    session().MsgEventForm.set(this, [this](platform::ui::KeyMessage& message, bool& handled) {
        OnMessage(message, handled);
    });

    const RecordState state = dtsPadrao.state();
    const bool branchFree =
        !session().ModuFili && state != RecordState::Insert && state != RecordState::Edit;
    lblFilial->setEnabled(branchFree);
    medCdFilial->setEnabled(branchFree);
    btpFilial->setEnabled(branchFree);

    // A branch code already in the input ends the activation here, so coming back to the screen
    // keeps the chosen branch; the steps below run only while the code is empty.
    if (!erpclient::EmptyString(medCdFilial->text()))
        return;
    if (medCdFilial->enabled()) {
        medCdFilial->setFocus();
    } else {
        setPageEnabled(tshFormulario, false);
        dbgPadrao->setFocus();
    }
    medCdFilial->setText(session().FiliProc);
    openBranchQuery(session().FiliProc, false);
    if (!qryFilial.IsEmpty())
        edtNmFilial->setText(qryFilial.FieldByName(column::NMFILIAL).asString());
    // With a bound branch the input is disabled and the focus went to the list, so the panel's
    // exit routine is called directly.
    if (session().ModuFili)
        panFiltroExit();
}

void TfrmRetProdAcab::FormClose(platform::ui::CloseAction& action)
{
    TfrmPadrao::FormClose(action);
    netRetProdAcab.Disconnect();
    netEstoque.Disconnect();
    netInfoProd.Disconnect();
    LiberaRelProdAcab();
    // Only the flag is lowered, not the form pointer. The next CriaRetiProdAcab therefore makes a
    // new form and overwrites the pointer, and the old form's destructor leaves it alone because
    // it no longer matches.
    retProdAcabUnit().boIdCriado = false;
    // The hook's lambda holds this screen's pointer, so it must not outlast the screen.
    session().MsgEventForm.clear();
}

void TfrmRetProdAcab::useSessionServer(erpclient::TNetConnection& connection)
{
    // Host and port are read from the session before each connection, not stored at construction.
    connection.Host = session().WebURL;
    connection.Port = session().WebPort;
}

void TfrmRetProdAcab::netRetProdAcabBeforeConnect(erpclient::TNetConnection& connection)
{
    useSessionServer(connection);
}

void TfrmRetProdAcab::netEstoqueBeforeConnect(erpclient::TNetConnection& connection)
{
    useSessionServer(connection);
}

void TfrmRetProdAcab::netInfoProdBeforeConnect(erpclient::TNetConnection& connection)
{
    useSessionServer(connection);
}

void CriaRetiProdAcab()
{
    platform::ui::Application& application = erpclient::currentApplication();
    application.setCursor(platform::ui::Cursor::Wait);
    RetProdAcabUnit& unit = retProdAcabUnit();
    if (!unit.boIdCriado) {
        unit.frmRetProdAcab = &application.createForm<TfrmRetProdAcab>();
        unit.boIdCriado = true;
    }
    application.show(*unit.frmRetProdAcab);
    unit.frmRetProdAcab->showNormal();
    application.setCursor(platform::ui::Cursor::Normal);
}
