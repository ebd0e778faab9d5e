#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "collaborators/ColumnNames.h"
#include "collaborators/RdmRetProdAcab.h"
#include "collaborators/ServerAnswer.h"
#include "platform/data/Abort.h"
#include "stockrules/WithdrawalDate.h"

using erpclient::CheckResultServ;
using erpclient::EmptyString;
using erpclient::MensErro;
using erpclient::session;
using platform::data::RecordSet;
using platform::data::RecordState;
namespace Rdm = collaborators::RdmRetProdAcab;

namespace {

// The level count goes to the server as text with each product request.
QString pictureLevels()
{
    return QString::number(session().DBPictObj(0).GetTtNiveis());
}

} // namespace

// --- withdrawal date ---------------------------------------------------------------------------

void TfrmRetProdAcab::dbdDtMoviEstqExit()
{
    // In browse state there is nothing to check: the date shown is the stored one.
    if (cdsRetiProdAcab.editing())
        Vd_DtLancamento(false);
}

void TfrmRetProdAcab::Vd_DtLancamento(bool final)
{
    if (!cdsRetiProdAcab.editing())
        return;
    try {
        // A blank date is let through when the field is left, so the clerk can move about the
        // form; only the final check reports it.
        if (dbdDtMoviEstq->isBlank()) {
            if (final)
                MensErro(msgPadrao.Msg(QStringLiteral("DtLanc_inf")), true);
            return;
        }
        // leaving the date already checked it
        if (final && !dbdDtMoviEstq->focused())
            return;
        dbdDtMoviEstq->CheckValidDate();
        const QDate date = dbdDtMoviEstq->date();
        // Only the day counts: the field receives midnight at its start.
        cdsRetiProdAcab.fieldByName(column::DTMOVIESTQ).setDateTime(date.startOfDay());
        const QDate processing = session().DataProc(medCdFilial->text()).date();
        // The result is a message key, and an empty one means that the date is accepted. The
        // processing date is that of the branch typed in the panel, not today's date.
        const QString failure = withdrawalDateFailure(processing, date, withdrawalDateRules());
        if (!failure.isEmpty())
            MensErro(msgPadrao.Msg(failure), true);
    } catch (...) {
        // the page change gives the item grid the focus: run on a page already shown, it
        // would leave the header group, whose exit checks the date a second time
        if (pgcPadrao->activePage() != tshFormulario) {
            pgcPadrao->SetActivePage(tshFormulario);
            pgcPadraoChange();
        }
        // Comes after the page change, which would otherwise take the focus away to the item grid.
        dbdDtMoviEstq->setFocus();
        throw;
    }
}

WithdrawalDateRules TfrmRetProdAcab::withdrawalDateRules()
{
    WithdrawalDateRules rules;
    // Each parameter set is read only if it has a row; without one, its fields keep the defaults
    // of WithdrawalDateRules.
    if (cdsParamFilial.active() && !cdsParamFilial.isEmpty()) {
        rules.branchBeforeFlag = cdsParamFilial.fieldByName(column::IDLANCDTMENFIL).asString();
        rules.branchDaysBefore = cdsParamFilial.fieldByName(column::NRDIASSAIDFIL).asInteger();
        rules.branchAfterFlag = cdsParamFilial.fieldByName(column::IDLANCDTMAIFIL).asString();
        rules.branchDaysAfter = cdsParamFilial.fieldByName(column::NRDIASSAIDPDFIL).asInteger();
    }
    // without company parameters the branch's own rules still hold: the company flags are
    // then neither "S" nor "N"
    if (cdsParamEstoque.active() && !cdsParamEstoque.isEmpty()) {
        rules.companyBeforeFlag = cdsParamEstoque.fieldByName(column::IDLANCDTMEN).asString();
        rules.companyDaysBefore = cdsParamEstoque.fieldByName(column::NRDIASSAID).asInteger();
        rules.companyAfterFlag = cdsParamEstoque.fieldByName(column::IDLANCDTMAI).asString();
        rules.companyDaysAfter = cdsParamEstoque.fieldByName(column::NRDIASSAIDPD).asInteger();
    }
    return rules;
}

// --- finished product --------------------------------------------------------------------------

void TfrmRetProdAcab::dbeProdAcabExit()
{
    Vd_ProdAcabado(false);
    // Once a new withdrawal has a product that passed the check, code and search button are
    // locked. In other states, or with a blank code, both are enabled. An exception from the check
    // skips this, so a refused code can be corrected.
    const bool locked =
        cdsRetiProdAcab.state() == RecordState::Insert && !EmptyString(dbeProdAcab->text());
    dbeProdAcab->setEnabled(!locked);
    btnProdAcab->setEnabled(!locked);
}

void TfrmRetProdAcab::dbeProdAcabChange()
{
    // the explosion must be made again for another product
    if (cdsRetiProdAcab.state() == RecordState::Insert && cdsItemRetAcab.active() &&
        !cdsItemRetAcab.isEmpty())
        cdsItemRetAcab.emptyDataSet();
}

void TfrmRetProdAcab::Vd_ProdAcabado(bool final)
{
    // the finished product of a posted withdrawal is never checked again
    if (cdsRetiProdAcab.state() != RecordState::Insert)
        return;
    const QString code = dbeProdAcab->text();
    if (EmptyString(code)) {
        if (final) {
            dbeProdAcab->setFocus();
            MensErro(msgPadrao.Msg(QStringLiteral("Prod_CInf")), true);
        }
        return;
    }
    loadFinishedProducts(code);
    if (cdsProdAcabado.isEmpty()) {
        // accepted and locked on leaving it, then refused by the final check: the clerk must be
        // able to give another product
        dbeProdAcab->setEnabled(true);
        btnProdAcab->setEnabled(true);
        dbeProdAcab->setFocus();
        MensErro(msgPadrao.Msg(QStringLiteral("Prod_Comp")), true);
    }
    retProdAcabUnit().vrFatoConv = cdsProdAcabado.fieldByName(column::VRFATOCONV).asFloat();
    // a typed code must name the product as a pick does: the server needs both codes
    takeFinishedProduct();
    writeFinishedProductLine(column::CDPRODUTO,
                             cdsProdAcabado.fieldByName(column::CDPRODUTO).asString());
    writeFinishedProductLine(column::CDPRODMOVI,
                             cdsProdAcabado.fieldByName(column::CDPRODESTO).asString());
}

void TfrmRetProdAcab::loadFinishedProducts(const QString& code)
{
    // Replaces whatever cdsProdAcabado held, for the check of one code as well as for the search
    // list.
    cdsProdAcabado.setData(CheckResultServ(Rdm::GetProdAcab(netRetProdAcab, code, pictureLevels(),
                                                            medCdFilial->text(), branchSegment())));
}

void TfrmRetProdAcab::takeFinishedProduct()
{
    auto header = [this](QLatin1StringView name) -> platform::data::Field& {
        return cdsRetiProdAcab.fieldByName(name);
    };
    auto product = [this](QLatin1StringView name) {
        return cdsProdAcabado.fieldByName(name).asString();
    };
    header(column::CDPRODUTO).setString(product(column::CDPRODUTO));
    header(column::NMPRODUTO).setString(product(column::NMPRODUTO));
    header(column::CDPRODMOVI).setString(product(column::CDPRODESTO));
}

void TfrmRetProdAcab::btnProdAcabBeforePesq()
{
    cdsProdAcabado.fieldByName(column::CDARVPROD).def().editMask = session().DBPict(0);
    const erpclient::BusyNotice busy(this, erpclient::AviKind::Server,
                                     msgPadrao.Msg(QStringLiteral("get_ProdAcab")));
    // Called without a code, as the list is to be chosen from.
    loadFinishedProducts(QString());
}

void TfrmRetProdAcab::btnProdAcabAfterPesq()
{
    // The picked code must be written here because takeFinishedProduct leaves CDARVPROD alone: a
    // typed code is already in place.
    cdsRetiProdAcab.fieldByName(column::CDARVPROD)
        .setString(cdsProdAcabado.fieldByName(column::CDARVPROD).asString());
    takeFinishedProduct();
}

// --- withdrawal type ---------------------------------------------------------------------------

void TfrmRetProdAcab::medCdTipoRetiExit()
{
    // a header no longer being changed (a cancel's page change takes the focus away) shows its
    // own type again: a code typed for the cancelled change is not checked
    if (!cdsRetiProdAcab.editing())
        return;
    Vd_TipoReti(false);
}

void TfrmRetProdAcab::medCdTipoRetiChange()
{
    editHeaderImplicitly();
    // The name belongs to the previous code, so it is blanked until the next lookup fills it.
    edtNmTipoReti->setText(QString());
}

void TfrmRetProdAcab::medCdTipoRetiKeyPress(QChar& key)
{
    // a key must not open a withdrawal that may no longer be altered
    if (!editHeaderImplicitly()) {
        // A null character drops the keystroke, so the code stays as it was.
        key = QChar();
        return;
    }
    edtNmTipoReti->setText(QString());
}

void TfrmRetProdAcab::Vd_TipoReti(bool final)
{
    if (EmptyString(medCdTipoReti->text())) {
        if (final) {
            medCdTipoReti->setFocus();
            MensErro(msgPadrao.Msg(QStringLiteral("TipoReti_Deve")), true);
        }
        return;
    }
    try {
        // Adjusted first, because the lookup searches for the text as it then stands in the
        // control.
        medCdTipoReti->setText(erpclient::Ajusta(medCdTipoReti->text(), 2));
        if (!showWithdrawalTypeName())
            MensErro(msgPadrao.Msg(QStringLiteral("TipoReti_NCad")), true);
    } catch (...) {
        // Gives the focus back for any failure, then passes the exception on so that the caller
        // stops as well.
        medCdTipoReti->setFocus();
        throw;
    }
}

bool TfrmRetProdAcab::showWithdrawalTypeName()
{
    bool known = false;
    // A list that is not loaded, or is empty, makes every code unknown, and Vd_TipoReti then
    // reports it as such.
    if (cdsTipoReti.active() && !cdsTipoReti.isEmpty()) {
        cdsTipoReti.first();
        known = cdsTipoReti.locate(column::CDTIPORETI, medCdTipoReti->text(),
                                   /*caseInsensitive=*/true);
    }
    // An unknown code also clears the name, so no name of another type stays beside it.
    edtNmTipoReti->setText(known ? cdsTipoReti.fieldByName(column::NMTIPORETI).asString()
                                 : QString());
    return known;
}

void TfrmRetProdAcab::btpTipoRetiBeforePesq()
{
    // Comes first, so a forbidden withdrawal costs no call to the server and opens no list.
    refuseListThatWouldOpenAForbiddenWithdrawal();
    cdsTipoReti.setData(collaborators::packetOf(Rdm::GetTipoReti(netRetProdAcab)));
}

void TfrmRetProdAcab::btpTipoRetiAfterPesq()
{
    // On the form page the record is opened for editing before the picked code is written to the
    // control.
    if (pgcPadrao->activePage() == tshFormulario && cdsRetiProdAcab.state() != RecordState::Edit)
        editHeaderImplicitly();
    medCdTipoReti->setText(cdsTipoReti.fieldByName(column::CDTIPORETI).asString());
    edtNmTipoReti->setText(cdsTipoReti.fieldByName(column::NMTIPORETI).asString());
}

// --- implicit edit -----------------------------------------------------------------------------

bool TfrmRetProdAcab::editHeaderImplicitly()
{
    // The result tells whether the header can be changed now. A record already being edited
    // returns true without a look at the date; false means that this method has left the record as
    // it was.
    if (cdsRetiProdAcab.editing())
        return true;
    // a withdrawal the window forbids must not become pending: the server would refuse it
    if (cdsRetiProdAcab.state() != RecordState::Browse || !currentDateInWindow())
        return false;
    cdsRetiProdAcab.edit();
    return true;
}

void TfrmRetProdAcab::refuseListThatWouldOpenAForbiddenWithdrawal()
{
    // Only a record being browsed is refused: during an insert or edit the list opens whatever the
    // date.
    if (cdsRetiProdAcab.state() == RecordState::Browse && !currentDateInWindow())
        throw platform::Abort();
}
