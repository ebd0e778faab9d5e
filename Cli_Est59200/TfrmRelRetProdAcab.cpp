/*
 * Runs the dialog that takes the limits of the withdrawal report: branch, product range,
 * warehouse, location, withdrawal types and dates. CriaRelProdAcab makes and shows it, FormCreate
 * takes the rows and starting values from the entry screen, and FormActivate checks the branch,
 * which decides whether warehouse and location can be entered. Each change handler raises a flag
 * in the shared unit values, and the matching exit handler looks the code up only while that flag
 * is up. A failed check ends in report, which throws. The unit values outlive the dialog, so
 * creation, closing and release must keep its pointer and flag right.
 */
#include "Cli_Est59200/TfrmRelRetProdAcab.h"

#include "Cli_Est59200/RelRetProdAcabUnit.h"
#include "Cli_Est59200/ReportSource.h"
#include "collaborators/RdmRetProdAcab.h"
#include "collaborators/ServerAnswer.h"
#include "platform/data/Abort.h"
#include "platform/ui/Application.h"

using erpclient::Ajusta;
using erpclient::EmptyString;
using erpclient::MensErro;
using erpclient::session;
using platform::ui::Color;

namespace {

constexpr int branchCodeWidth = 4;

QString fieldText(erpclient::TADOIBQuery& query, const char* field)
{
    return query.FieldByName(QString::fromLatin1(field)).asString();
}

} // namespace

TfrmRelRetProdAcab::TfrmRelRetProdAcab(platform::ui::Application& application)
    : TfrmDadosGerRel(application, QStringLiteral("frmRelRetProdAcab"))
{
    setCaption(QStringLiteral("Retirada para Produto Acabado"));
    lblCodTela->setCaption(QStringLiteral("EST59400"));
    lblCodRel->setCaption(QStringLiteral("EST592"));
    declareControls();
    declareDataSets();
    declareQueries();
    declareMessages();
    // Comes last because handlers can be bound only to controls that already exist.
    bindEvents();
}

TfrmRelRetProdAcab::~TfrmRelRetProdAcab()
{
    // the unit must not keep pointing at a released dialog
    if (relRetProdAcabUnit().frmRelRetProdAcab == this)
        relRetProdAcabUnit().frmRelRetProdAcab = nullptr;
}

void TfrmRelRetProdAcab::FormCreate()
{
    TfrmDadosGerRel::FormCreate();
    RelRetProdAcabUnit& unit = relRetProdAcabUnit();
    // Throws when no entry screen is registered, before any input has been filled.
    ReportSource& entry = entryScreen();
    // The rows to print are the withdrawals the entry screen lists at this moment; they are taken
    // once, when the dialog is made.
    cdsDadosRel.setData(entry.withdrawalList().data());

    const QString productMask = session().DBPict(0);
    medProdIni->setEditMask(productMask);
    medProdFin->setEditMask(productMask);
    unit.dbpPictProd = erpclient::TDBPicture(productMask);
    // Kept as decimal text, so a product code of three levels gives "3".
    unit.stIdTotaNive = QString::number(unit.dbpPictProd.GetTtNiveis());

    // The change handler raises boCdFilial, so the check made by FormActivate also looks up the
    // branch name.
    medCdFilial->setText(entry.branchCode());
    const bool branchFree = entry.branchChoosable();
    lblFilial->setEnabled(branchFree);
    btpFilial->setEnabled(branchFree);
    medCdFilial->setEnabled(branchFree);
    // until the branch check has read the branch's parameters
    setWarehouseInputsEnabled(false);
    setLocationInputsEnabled(false);

    const QDateTime processing = session().DataProc(session().FiliProc);
    // Both ends start on the same processing date, so an untouched range covers a single day.
    depDtRetIni->SetDate(processing);
    depDtRetFin->SetDate(processing);
    qryProduto.FieldByName(QStringLiteral("CDARVPROD")).def().editMask = productMask;
    // The list lives in the unit, not in the dialog; without this, types chosen in an earlier
    // dialog would still limit a new one.
    unit.stListaTipoReti.clear();
}

void TfrmRelRetProdAcab::FormActivate()
{
    TfrmDadosGerRel::FormActivate();
    // The branch is checked here without waiting for its input to be left, because warehouse and
    // location stay locked until its parameters are read. If the check fails it throws, and the
    // focus stays on the branch.
    medCdFilialExit();
    if (entryScreen().branchChoosable())
        medCdFilial->setFocus();
    else
        medProdIni->setFocus();
}

void TfrmRelRetProdAcab::FormClose(platform::ui::CloseAction& action)
{
    // Makes the next CriaRelProdAcab build a new dialog. The pointer is left alone here; the
    // destructor clears it.
    relRetProdAcabUnit().boStCriado = false;
    TfrmDadosGerRel::FormClose(action);
}

// --- branch -------------------------------------------------------------------------------

void TfrmRelRetProdAcab::medCdFilialChange()
{
    edtNmFilial->setText(QString());
    relRetProdAcabUnit().boCdFilial = true;
    // Warehouses and locations are looked up within a branch, so codes entered for the previous
    // one no longer hold.
    if (!EmptyString(medAlmox->text())) {
        medAlmox->setText(QString());
        edtNmAlmox->setText(QString());
    }
    if (!EmptyString(medLocalizacao->text())) {
        medLocalizacao->setText(QString());
        edtNmLocalizacao->setText(QString());
    }
}

void TfrmRelRetProdAcab::btpFilialBeforePesq()
{
    qryFilial.Close();
    // The list sends an empty code with P_TCDFILIAL at "T"; the check in medCdFilialExit does the
    // reverse, sending the code with an empty P_TCDFILIAL.
    qryFilial.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(QString());
    qryFilial.ParamByName(QStringLiteral("P_TCDFILIAL")).setAsString(QStringLiteral("T"));
    qryFilial.Open();
    relRetProdAcabUnit().boCdFilial = false;
}

void TfrmRelRetProdAcab::btpFilialAfterPesq()
{
    // The code goes in before the name because its change handler empties the name. The other
    // AfterPesq methods keep the same order.
    medCdFilial->setText(fieldText(qryFilial, "CDFILIAL"));
    edtNmFilial->setText(fieldText(qryFilial, "NMFILIAL"));
}

void TfrmRelRetProdAcab::medCdFilialExit()
{
    RelRetProdAcabUnit& unit = relRetProdAcabUnit();
    // A blank branch is refused even on a plain exit, unlike the other inputs, since the
    // parameters and the warehouse and location queries all depend on it.
    if (EmptyString(medCdFilial->text()))
        report(*medCdFilial, QStringLiteral("Filial_dev"));
    if (unit.boCdFilial) {
        // The text is adjusted before the lookup, and the name is written only after it, since a
        // changed text empties the name.
        medCdFilial->setText(Ajusta(medCdFilial->text(), branchCodeWidth));
        qryFilial.Close();
        qryFilial.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(medCdFilial->text());
        qryFilial.ParamByName(QStringLiteral("P_TCDFILIAL")).setAsString(QString());
        qryFilial.Open();
        if (qryFilial.IsEmpty())
            report(*medCdFilial, QStringLiteral("Filial_inv"));
        edtNmFilial->setText(fieldText(qryFilial, "NMFILIAL"));
    }
    // Read on every exit, whether or not the flag is up, so the inputs below always match the
    // branch now shown.
    cdsParamFilial.setData(
        collaborators::packetAt(collaborators::RdmRetProdAcab::GetParamFilial(
                                    entryScreen().listConnection(), medCdFilial->text()),
                                0));
    auto uses = [this](const char* flag) {
        return cdsParamFilial.fieldByName(QString::fromLatin1(flag)).asString() ==
               QLatin1String("S");
    };
    // The two flags act separately: "S" for IDUTILALMOX and "N" for IDUTILLCESTQ opens the
    // warehouse input and leaves the location grey.
    setWarehouseInputsEnabled(uses("IDUTILALMOX"));
    setLocationInputsEnabled(uses("IDUTILLCESTQ"));
}

// Input, search button and label switch together; a button left enabled would let a code be picked
// into a locked input.
void TfrmRelRetProdAcab::setWarehouseInputsEnabled(bool enabled)
{
    medAlmox->setEnabled(enabled);
    medAlmox->setColor(enabled ? Color::Window : Color::BtnFace);
    btnPesqAlmox->setEnabled(enabled);
    lblAlmox->setEnabled(enabled);
}

void TfrmRelRetProdAcab::setLocationInputsEnabled(bool enabled)
{
    medLocalizacao->setEnabled(enabled);
    medLocalizacao->setColor(enabled ? Color::Window : Color::BtnFace);
    btnPesqLocal->setEnabled(enabled);
    lblLocalizacao->setEnabled(enabled);
}

// --- products -----------------------------------------------------------------------------

void TfrmRelRetProdAcab::openProductQuery(const QString& code)
{
    qryProduto.Close();
    qryProduto.ParamByName(QStringLiteral("P_CDPRODUTO")).setAsString(code);
    // An empty code asks for the whole list: "" sends "T" here, while "03001" sends that code and
    // leaves this parameter empty.
    qryProduto.ParamByName(QStringLiteral("P_TCDPRODUTO"))
        .setAsString(code.isEmpty() ? QStringLiteral("T") : QString());
    qryProduto.Open();
}

void TfrmRelRetProdAcab::medProdIniChange()
{
    edtNmProdIni->setText(QString());
    relRetProdAcabUnit().boProdIni = true;
}

void TfrmRelRetProdAcab::medProdFinChange()
{
    edtNmProdFin->setText(QString());
    relRetProdAcabUnit().boProdFin = true;
}

void TfrmRelRetProdAcab::medProdIniExit()
{
    Vd_Produto(*medProdIni, *edtNmProdIni, relRetProdAcabUnit().boProdIni);
}

void TfrmRelRetProdAcab::medProdFinExit()
{
    Vd_Produto(*medProdFin, *edtNmProdFin, relRetProdAcabUnit().boProdFin);
}

void TfrmRelRetProdAcab::btnPesqProdIniBeforePesq()
{
    openProductQuery(QString());
    relRetProdAcabUnit().boProdIni = false;
}

void TfrmRelRetProdAcab::btnPesqProdIniAfterPesq()
{
    medProdIni->setText(fieldText(qryProduto, "CDARVPROD"));
    edtNmProdIni->setText(fieldText(qryProduto, "NMPRODUTO"));
}

void TfrmRelRetProdAcab::btnPesqProdFinBeforePesq()
{
    openProductQuery(QString());
    relRetProdAcabUnit().boProdFin = false;
}

void TfrmRelRetProdAcab::btnPesqProdFinAfterPesq()
{
    medProdFin->setText(fieldText(qryProduto, "CDARVPROD"));
    edtNmProdFin->setText(fieldText(qryProduto, "NMPRODUTO"));
}

// Serves both ends of the range, so input and name must belong to the same end. The flag comes by
// value and cannot be lowered here. A blank end passes unchecked.
void TfrmRelRetProdAcab::Vd_Produto(platform::ui::MaskEdit& input, platform::ui::Edit& name,
                                    bool changed)
{
    // the flag stays raised, so every later exit looks the product up again
    if (!changed || EmptyString(input.text()))
        return;
    openProductQuery(input.text());
    if (qryProduto.IsEmpty())
        report(input, QStringLiteral("Prod_inv"));
    name.setText(fieldText(qryProduto, "NMPRODUTO"));
}

// --- warehouse and location ----------------------------------------------------------------

void TfrmRelRetProdAcab::openWarehouseQuery(const QVariant& code)
{
    qryAlmoxarifado.Close();
    qryAlmoxarifado.ParamByName(QStringLiteral("P_CDALMOXARIFE")).setValue(code);
    qryAlmoxarifado.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(medCdFilial->text());
    qryAlmoxarifado.Open();
}

// The location is narrowed by branch and by the warehouse text as it stands, so the warehouse must
// be filled in before the list means anything.
void TfrmRelRetProdAcab::openLocationQuery(const QVariant& code)
{
    qryLocalizacao.Close();
    qryLocalizacao.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(medCdFilial->text());
    qryLocalizacao.ParamByName(QStringLiteral("P_CDALMOXARIFE")).setAsString(medAlmox->text());
    qryLocalizacao.ParamByName(QStringLiteral("P_CDLOCALESTOQ")).setValue(code);
    qryLocalizacao.Open();
}

void TfrmRelRetProdAcab::medAlmoxChange()
{
    edtNmAlmox->setText(QString());
    relRetProdAcabUnit().boAlmox = true;
}

void TfrmRelRetProdAcab::medAlmoxExit()
{
    if (!relRetProdAcabUnit().boAlmox || EmptyString(medAlmox->text()))
        return;
    openWarehouseQuery(medAlmox->text());
    if (qryAlmoxarifado.IsEmpty())
        report(*medAlmox, QStringLiteral("Almox_inv"));
    edtNmAlmox->setText(fieldText(qryAlmoxarifado, "DSALMOXARIFE"));
}

void TfrmRelRetProdAcab::btnPesqAlmoxBeforePesq()
{
    openWarehouseQuery(QVariant());
    relRetProdAcabUnit().boAlmox = false;
}

void TfrmRelRetProdAcab::btnPesqAlmoxAfterPesq()
{
    medAlmox->setText(fieldText(qryAlmoxarifado, "CDALMOXARIFE"));
    edtNmAlmox->setText(fieldText(qryAlmoxarifado, "DSALMOXARIFE"));
}

void TfrmRelRetProdAcab::medLocalizacaoChange()
{
    edtNmLocalizacao->setText(QString());
    relRetProdAcabUnit().boLocal = true;
}

void TfrmRelRetProdAcab::medLocalizacaoExit()
{
    if (!relRetProdAcabUnit().boLocal || EmptyString(medLocalizacao->text()))
        return;
    openLocationQuery(medLocalizacao->text());
    if (qryLocalizacao.IsEmpty())
        report(*medLocalizacao, QStringLiteral("Local_inv"));
    edtNmLocalizacao->setText(fieldText(qryLocalizacao, "DSLOCALESTOQ"));
}

void TfrmRelRetProdAcab::btnPesqLocalBeforePesq()
{
    // report throws, so without a warehouse the query is not opened and the focus moves to the
    // input that has to be filled first.
    if (EmptyString(medAlmox->text()))
        report(*medAlmox, QStringLiteral("Almox_deve"));
    openLocationQuery(QVariant());
    relRetProdAcabUnit().boLocal = false;
}

void TfrmRelRetProdAcab::btnPesqLocalAfterPesq()
{
    medLocalizacao->setText(fieldText(qryLocalizacao, "CDLOCALESTOQ"));
    edtNmLocalizacao->setText(fieldText(qryLocalizacao, "DSLOCALESTOQ"));
}

// --- withdrawal types and dates ------------------------------------------------------------

void TfrmRelRetProdAcab::rdbTodosRetiClick()
{
    btnPesqTipoReti->setEnabled(false);
    // An empty list stands for all types, so clearing it is what removes the limit.
    relRetProdAcabUnit().stListaTipoReti.clear();
}

void TfrmRelRetProdAcab::rdbListaRetiClick()
{
    // Only frees the button. If no types are then picked, a list emptied by rdbTodosRetiClick
    // stays empty and still means all types.
    btnPesqTipoReti->setEnabled(true);
}

void TfrmRelRetProdAcab::btnPesqTipoRetiClick()
{
    qryTipoReti.Close();
    qryTipoReti.Open();
    // The choice ends up in stListaTipoReti as quoted codes separated by commas, so picking 01 and
    // 03 gives '01','03'.
    erpclient::PesquisaLista(dtsTipoReti, QStringLiteral("CDTIPORETI"),
                             QStringLiteral("Tipo de Retirada"), false,
                             relRetProdAcabUnit().stListaTipoReti);
}

void TfrmRelRetProdAcab::depDtRetIniExit()
{
    Vd_Datas(*depDtRetIni, false);
}

void TfrmRelRetProdAcab::depDtRetFinExit()
{
    Vd_Datas(*depDtRetFin, false);
}

// On exit a blank date passes; in the final check it is refused, and the address of the input
// decides which message is shown, so depDtRetFin gives "DataFin_Inf". The return after report is
// reached only when final is false.
void TfrmRelRetProdAcab::Vd_Datas(erpclient::TDateEditPlus& input, bool final)
{
    if (input.isBlank()) {
        if (final)
            report(input, &input == depDtRetIni ? QStringLiteral("DataIni_Inf")
                                                : QStringLiteral("DataFin_Inf"));
        return;
    }
    // the final check too: a date typed and never left would otherwise print an empty report
    try {
        input.CheckValidDate();
    } catch (...) {
        input.setFocus();
        throw;
    }
}

// Judges only the order of the two dates, and only when both are present and valid. Equal dates
// pass: 10 March to 10 March is a range of one day, while 10 March to 9 March is refused with the
// focus on the end date.
void TfrmRelRetProdAcab::Vd_DataIniFin()
{
    if (depDtRetIni->isBlank() || depDtRetFin->isBlank())
        return;
    // an invalid date typed and never left is told as invalid by the date check that follows
    if (!depDtRetIni->GetDate().isValid() || !depDtRetFin->GetDate().isValid())
        return;
    if (depDtRetFin->GetDate() < depDtRetIni->GetDate())
        report(*depDtRetFin, QStringLiteral("DtFin_Maior"));
}

// --- shared ---------------------------------------------------------------------------------

ReportSource& TfrmRelRetProdAcab::entryScreen() const
{
    ReportSource* entry = relRetProdAcabUnit().source;
    if (!entry)
        throw platform::Error(
            QStringLiteral("A tela de retirada para produto acabado não está aberta."));
    return *entry;
}

// The focus is set before the message, so the clerk returns to the faulty input. The Abort means
// nothing after a call to report runs, which is why callers such as medAlmoxExit go straight on to
// read the row found.
void TfrmRelRetProdAcab::report(platform::ui::Control& input, const QString& key)
{
    input.setFocus();
    MensErro(msgPadrao.Msg(key), true);
    throw platform::Abort();
}

void CriaRelProdAcab()
{
    platform::ui::Application& application = erpclient::currentApplication();
    RelRetProdAcabUnit& unit = relRetProdAcabUnit();
    application.setCursor(platform::ui::Cursor::Wait);
    if (!unit.boStCriado) {
        unit.frmRelRetProdAcab = &application.createForm<TfrmRelRetProdAcab>();
        // Set only after createForm has returned; if it throws, the flag stays false and the next
        // call tries again.
        unit.boStCriado = true;
    }
    // the dialog itself is worked with the normal cursor
    application.setCursor(platform::ui::Cursor::Normal);
    application.showModal(*unit.frmRelRetProdAcab);
}

void LiberaRelProdAcab()
{
    RelRetProdAcabUnit& unit = relRetProdAcabUnit();
    // Tests the pointer and not boStCriado, because FormClose lowers the flag while the dialog
    // object may still exist.
    if (unit.frmRelRetProdAcab)
        erpclient::currentApplication().close(*unit.frmRelRetProdAcab);
    // Both are reset even if no dialog was there, so a later CriaRelProdAcab starts from a clean
    // state.
    unit.frmRelRetProdAcab = nullptr;
    unit.boStCriado = false;
}
