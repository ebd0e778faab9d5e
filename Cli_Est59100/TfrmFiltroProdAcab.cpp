/*
 * Turns a product and a date range into a server request and puts the answer into the entry
 * screen's list. Leaving an input runs a light check; confirming repeats the checks in full,
 * builds a filter from the inputs, sends it and only then raises boConfirma, which the opening
 * function returns. The unit struct carries the dialog pointer, that flag and the owner of the
 * list between calls. The owner must be registered there before a product is looked up or the
 * dialog is confirmed.
 */
#include "Cli_Est59100/TfrmFiltroProdAcab.h"

#include "Cli_Est59100/FiltroProdAcabUnit.h"
#include "Cli_Est59100/WithdrawalListOwner.h"
#include "Cli_Est59100/WithdrawalListRequest.h"
#include "collaborators/ColumnNames.h"
#include "collaborators/RdmRetProdAcab.h"
#include "collaborators/ServerAnswer.h"
#include "platform/data/Abort.h"
#include "platform/ui/Application.h"

using erpclient::CheckResultServ;
using erpclient::EmptyString;
using erpclient::MensErro;
using erpclient::session;
namespace Rdm = collaborators::RdmRetProdAcab;

namespace {

// Serves two request arguments: as the product it asks for every product, as todasDatas for every
// date.
const QString all = QStringLiteral("T");

// Both server methods take the product-code picture's level count as text.
QString pictureLevels()
{
    return QString::number(session().DBPictObj(0).GetTtNiveis());
}

// Gives midnight at the start of the day entered. An invalid date becomes an invalid QDateTime,
// not some default day.
QDateTime dayOf(const erpclient::TDateEditPlus& input)
{
    const QDate date = input.GetDate();
    return date.isValid() ? date.startOfDay() : QDateTime();
}

// A check that fails on a date leaves the focus on it.
void checkValidDate(erpclient::TDateEditPlus& input)
{
    try {
        input.CheckValidDate();
    } catch (...) {
        input.setFocus();
        throw;
    }
}

} // namespace

// The controls come first because bindEvents dereferences their pointers, which hold nothing
// usable until declareControls assigns them.
TfrmFiltroProdAcab::TfrmFiltroProdAcab(platform::ui::Application& application)
    : TfrmFiltroPadrao(application, QStringLiteral("frmFiltroProdAcab"))
{
    setCaption(QStringLiteral("Filtro Produto Acabado"));
    lblCodTela->setCaption(QStringLiteral("EST59100"));
    declareControls();
    declareDataSet();
    declareMessages();
    bindEvents();
}

// The base dialog binds creation, closing, confirm and cancel to the overrides.
void TfrmFiltroProdAcab::bindEvents()
{
    onActivate = [this] { FormActivate(); };
    medProcAcab->onExit = [this] { medProcAcabExit(); };
    medProcAcab->onChange = [this] { medProcAcabChange(); };
    btnProdAcab->OnBeforePesq = [this] { btnProdAcabBeforePesq(); };
    btnProdAcab->OnAfterPesq = [this] { btnProdAcabAfterPesq(); };
    depLancIni->onExit = [this] { depLancIniExit(); };
    depLancFim->onExit = [this] { depLancFimExit(); };
}

TfrmFiltroProdAcab::~TfrmFiltroProdAcab()
{
    // the unit must not keep pointing at a released dialog
    if (filtroProdAcabUnit().frmFiltroProdAcab == this)
        filtroProdAcabUnit().frmFiltroProdAcab = nullptr;
}

// The mask comes from the session, so it is set here at creation and not with the fixed layout.
void TfrmFiltroProdAcab::FormCreate()
{
    TfrmFiltroPadrao::FormCreate();
    medProcAcab->setEditMask(session().DBPict(0));
    resetDates();
}

// Lowered at activation, so a cancelled or failed showing cannot return the true left by an
// earlier one.
void TfrmFiltroProdAcab::FormActivate()
{
    filtroProdAcabUnit().boConfirma = false;
}

// The order matters: an exception in a check or in the request skips everything after it, so
// boConfirma stays false and the base confirm handler does not run.
void TfrmFiltroProdAcab::sbtConfirmaClick()
{
    Vd_ProdAcabado(true);
    Vd_Datas(true);

    // a copy: the dates go by value, the server may not change the dialog's entries
    WithdrawalListFilter filter = listFilter();
    WithdrawalListOwner& owner = listOwner();
    // Held in a local variable because the request takes the segment by non-const reference.
    QString segmento = owner.branchSegment();
    // The request is evaluated before setData is called, so if it throws, the list already on the
    // entry screen is left as it was.
    owner.withdrawalList().setData(collaborators::packetOf(requestWithdrawalList(
        owner, filter.produto, filter.dtInicial, filter.dtFinal, filter.todasDatas, segmento)));
    // only a list really loaded counts as confirmed
    filtroProdAcabUnit().boConfirma = true;
    TfrmFiltroPadrao::sbtConfirmaClick();
}

// Only the dates go back to their starting value; a product typed before cancelling stays in its
// input.
void TfrmFiltroProdAcab::sbtCancelClick()
{
    TfrmFiltroPadrao::sbtCancelClick();
    resetDates();
}

void TfrmFiltroProdAcab::medProcAcabExit()
{
    Vd_ProdAcabado(false);
}

// The name belongs to the code it was looked up for, so any edit blanks it until the next check or
// lookup fills it.
void TfrmFiltroProdAcab::medProcAcabChange()
{
    edtProdAcab->setText(QString());
}

void TfrmFiltroProdAcab::depLancIniExit()
{
    Vd_Datas(false);
}

void TfrmFiltroProdAcab::depLancFimExit()
{
    Vd_Datas(false);
}

// Fills the record set behind the lookup button with no product code given, where the check in
// Vd_ProdAcabado passes the typed code. Both use cdsProdAcabado, so each replaces what the other
// loaded.
void TfrmFiltroProdAcab::btnProdAcabBeforePesq()
{
    cdsProdAcabado.fieldByName(column::CDARVPROD).def().editMask = session().DBPict(0);
    WithdrawalListOwner& owner = listOwner();
    cdsProdAcabado.setData(
        CheckResultServ(Rdm::GetProdAcab(owner.listConnection(), QString(), pictureLevels(),
                                         owner.branchCode(), owner.branchSegment())));
}

// The code is written first because its change handler blanks the name; in the other order the
// name just set would be lost.
void TfrmFiltroProdAcab::btnProdAcabAfterPesq()
{
    medProcAcab->setText(cdsProdAcabado.fieldByName(column::CDARVPROD).asString());
    edtProdAcab->setText(cdsProdAcabado.fieldByName(column::NMPRODUTO).asString());
}

void TfrmFiltroProdAcab::Vd_ProdAcabado(bool /*final*/)
{
    // no product means every product, on leaving the input as on confirming
    const QString code = medProcAcab->text();
    if (EmptyString(code))
        return;
    WithdrawalListOwner& owner = listOwner();
    cdsProdAcabado.setData(CheckResultServ(Rdm::GetProdAcab(
        owner.listConnection(), code, pictureLevels(), owner.branchCode(), owner.branchSegment())));
    if (cdsProdAcabado.isEmpty()) {
        medProcAcab->setFocus();
        MensErro(msgPadrao.Msg(QStringLiteral("Prod_Comp")), true);
    }
    edtProdAcab->setText(cdsProdAcabado.fieldByName(column::NMPRODUTO).asString());
}

// On leaving an input only the dates present are checked, so the user can fill one end and move to
// the other. With final set, 10 March alone asks for the missing end, 10 March to 9 March is
// reported as reversed, and 10 March to 10 March passes.
void TfrmFiltroProdAcab::Vd_Datas(bool final)
{
    const bool firstGiven = !depLancIni->isBlank();
    const bool lastGiven = !depLancFim->isBlank();
    if (firstGiven) {
        checkValidDate(*depLancIni);
        if (final && !lastGiven) {
            depLancFim->setFocus();
            MensErro(msgPadrao.Msg(QStringLiteral("DtFinal_inf")), true);
        }
    }
    if (lastGiven) {
        checkValidDate(*depLancFim);
        if (final && !firstGiven) {
            depLancIni->setFocus();
            MensErro(msgPadrao.Msg(QStringLiteral("DtInicial_inf")), true);
        }
    }
    if (final && firstGiven && lastGiven && depLancFim->GetDate() < depLancIni->GetDate()) {
        depLancFim->setFocus();
        MensErro(msgPadrao.Msg(QStringLiteral("DtFinal_inv")), true);
    }
}

// The first date alone picks the mode. Blank sets todasDatas to "T" and leaves both dates invalid;
// 1 March to 31 March sends both days at midnight and leaves todasDatas empty.
WithdrawalListFilter TfrmFiltroProdAcab::listFilter() const
{
    WithdrawalListFilter filter;
    filter.produto = EmptyString(medProcAcab->text()) ? all : medProcAcab->text();
    if (depLancIni->isBlank()) {
        filter.todasDatas = all;
    } else {
        filter.dtInicial = dayOf(*depLancIni);
        filter.dtFinal = dayOf(*depLancFim);
    }
    return filter;
}

// Read from the unit at each use and not stored, since this dialog can outlive the screen it
// serves.
WithdrawalListOwner& TfrmFiltroProdAcab::listOwner() const
{
    WithdrawalListOwner* owner = filtroProdAcabUnit().listOwner;
    if (!owner)
        throw platform::Error(
            QStringLiteral("A tela de retirada para produto acabado não está aberta."));
    return *owner;
}

// Both ends get the same processing date, so the starting range is a single day.
void TfrmFiltroProdAcab::resetDates()
{
    const QDateTime processing = session().DataProc(session().FiliProc);
    depLancIni->SetDate(processing);
    depLancFim->SetDate(processing);
}

// The dialog is built once and then reused, which is why its entries survive from one opening to
// the next. The result is read after showModal, when the confirm handler has had its chance to
// raise the flag.
bool CriaFiltroRetProd()
{
    platform::ui::Application& application = erpclient::currentApplication();
    FiltroProdAcabUnit& unit = filtroProdAcabUnit();
    application.setCursor(platform::ui::Cursor::Wait);
    if (!unit.frmFiltroProdAcab)
        unit.frmFiltroProdAcab = &application.createForm<TfrmFiltroProdAcab>();
    // the dialog itself is worked with the normal cursor
    application.setCursor(platform::ui::Cursor::Normal);
    application.showModal(*unit.frmFiltroProdAcab);
    return unit.boConfirma;
}
