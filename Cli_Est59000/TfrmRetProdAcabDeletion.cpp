/*
 * Deletes the current withdrawal: its rows are removed from the local record sets, the resulting
 * changes go to the server, and the answer decides whether they stay removed. sbtExcluirClick
 * leads; removeCurrentWithdrawal collects the line and item changes, sendDeletion posts them, and
 * handleRefusedDeletion settles whether a refused deletion is sent once more as forced. A refusal
 * that stands, or a platform error, leads to restoreRefusedDeletion. The object behind
 * retProdAcabUnit is shared state: boDelete governs item removal, and stNrRetirada goes with the
 * unforced call.
 */
#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "collaborators/RdmRetProdAcab.h"
#include "platform/data/Abort.h"

#include <QUuid>

using erpclient::session;
using platform::data::RecordSet;
using platform::data::RecordState;
namespace Rdm = collaborators::RdmRetProdAcab;

namespace {

// Item rows can be removed only while the withdrawal's deletion removes them.
class RemovingItems {
public:
    RemovingItems() { retProdAcabUnit().boDelete = false; }
    // Runs on an exception too, so a failed removal cannot leave boDelete down. It sets true
    // outright instead of the earlier value, so two of these guards must not overlap.
    ~RemovingItems() { retProdAcabUnit().boDelete = true; }
    RemovingItems(const RemovingItems&) = delete;
    RemovingItems& operator=(const RemovingItems&) = delete;
};

} // namespace

void TfrmRetProdAcab::sbtExcluirClick()
{
    // Read while the withdrawal is still the current row, like its number further down; once the
    // header row is removed, header() no longer reads this withdrawal.
    QDateTime date = header(QStringLiteral("DTMOVIESTQ")).asDateTime();
    if (dtsPadrao.state() != RecordState::Browse)
        return;
    if (msgFrmPadrao.ShowMsg(QStringLiteral("Excl"), erpclient::MsgDlgType::Confirmation,
                             platform::ui::Buttons::YesNo) != platform::ui::DialogResult::Yes) {
        sbtVerificarClick();
        return;
    }
    const QString withdrawal = header(QStringLiteral("NRCTRLMOVEST")).asString();
    try {
        QVariant lineChanges, itemChanges;
        removeCurrentWithdrawal(lineChanges, itemChanges);
        if (cdsErros.active() && !cdsErros.isEmpty())
            cdsErros.emptyDataSet();
        const QVariant headerChanges = pendingChanges(cdsRetiProdAcab);
        sendDeletion(headerChanges, lineChanges, itemChanges, date, false);
        bool deleted = !RetornouErro();
        // Only the first refusal may lead to a forced call. After the second, false is passed, so
        // the clerk gets the messages but no further question.
        if (!deleted && handleRefusedDeletion(true)) {
            sendDeletion(headerChanges, lineChanges, itemChanges, date, true);
            // the forced call passes only the stock check: any other refusal still holds
            deleted = !RetornouErro();
            if (!deleted)
                handleRefusedDeletion(false);
        }
        if (!deleted) {
            restoreRefusedDeletion(withdrawal);
            // Must follow the restore, which switches error viewing off.
            enableErrorViewing();
            return;
        }
    } catch (const platform::Error&) {
        restoreRefusedDeletion(withdrawal);
        throw;
    }
    mergePostedChanges();
    // An accepted answer may still have brought rows that do not block, so the set is cleared here
    // as well.
    if (cdsErros.active() && !cdsErros.isEmpty())
        cdsErros.emptyDataSet();
    setViewErrorsEnabled(false);
    pgcPadrao->SetActivePage(tshFolhaDados);
    pgcPadraoChange();
    sbtVerificarClick();
}

void TfrmRetProdAcab::removeCurrentWithdrawal(QVariant& lineChanges, QVariant& itemChanges)
{
    // lines held for another withdrawal (the form page showed it) are not this one's
    const QString exitPosting = header(QStringLiteral("NRLANESTSAID")).asString();
    // Only the current item row is compared with the header. With "120" in both, the rows at hand
    // are used; with "120" against "121" they are loaded afresh.
    const bool linesHeld = cdsItemRetAcab.active() && !cdsItemRetAcab.isEmpty() &&
                           item(QStringLiteral("NRLANCESTQ")).asString() == exitPosting;
    if (!linesHeld)
        requestListAsFiltered();
    {
        const RemovingItems removing;
        if (!linesHeld)
            loadItemsOfCurrentWithdrawal();
        cdsItemRetAcab.first();
        // Removed one by one, not with emptyDataSet, so that the deletions are there for
        // pendingChanges to collect below.
        while (!cdsItemRetAcab.isEmpty())
            cdsItemRetAcab.remove();
        cdsItemAcabado.remove();
    }
    // the after-scroll of the header's removal may load another withdrawal's lines
    lineChanges = pendingChanges(cdsItemAcabado);
    itemChanges = pendingChanges(cdsItemRetAcab);
    cdsRetiProdAcab.remove();
}

void TfrmRetProdAcab::sendDeletion(const QVariant& headerChanges, const QVariant& lineChanges,
                                   const QVariant& itemChanges, QDateTime& date, bool forced)
{
    RetProdAcabUnit& unit = retProdAcabUnit();
    // the same packets go again on the forced call; the server's copies are not read back
    QVariant headerSent = headerChanges, lineSent = lineChanges, itemsSent = itemChanges;
    QString current = forced ? header(QStringLiteral("NRCTRLMOVEST")).asString() : QString();
    QString& withdrawal = forced ? current : unit.stNrRetirada;
    const QString branch = medCdFilial->text();
    std::optional<erpclient::BusyNotice> busy;
    if (!forced)
        busy.emplace(this, erpclient::AviKind::Server, msgPadrao.Msg(QStringLiteral("SetDados")));
    const QVariant answer = Rdm::ConfirmaProdAcab(
        netRetProdAcab, headerSent, lineSent, itemsSent, branch, session().FiliProc, withdrawal,
        unit.stNrSaid, unit.stNrEnt, date, session().DataProc(branch), unit.dtEvolEstoq,
        session().Operador, forced, QStringLiteral("S"), dbeProdAcab->text(), medCdTipoReti->text(),
        QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The notice closes before the answer is loaded; on the forced call there is none to close.
    busy.reset();
    loadPostingAnswer(answer);
}

bool TfrmRetProdAcab::handleRefusedDeletion(bool mayForce)
{
    // This code only brings up its message: the checks below still run and decide the result.
    if (hasErrorCode(QStringLiteral("LIB00200_4")))
        showErrorKey(QStringLiteral("Invent_Pendente"));
    // Each entry holds an error code and a message key: "EST59000_3|ProdAcab_Ina" splits into
    // "EST59000_3", which is looked up, and "ProdAcab_Ina", which is shown. The first code found
    // ends the method with false, so these refusals are not forced.
    for (const char* codeAndKey :
         {"EST59000_3|ProdAcab_Ina", "EST59000_4|ProdAcab_Est", "EST59000_5|Prod_NRelacReti"}) {
        const QStringList parts = QString::fromLatin1(codeAndKey).split(QLatin1Char('|'));
        if (hasErrorCode(parts[0])) {
            showErrorKey(parts[1]);
            return false;
        }
    }
    if (!branchFlagIs(QStringLiteral("IDPERMESTNEG"), QStringLiteral("S"))) {
        if (hasErrorCode(QStringLiteral("LIB00200_3")))
            showErrorKey(QStringLiteral("Atua_EstN"));
        return false;
    }
    // The order matters: the clerk is asked only if this is the first refusal and
    // mayForceIrregularStock agrees.
    return mayForce && mayForceIrregularStock() &&
           msgPadrao.ShowMsg(QStringLiteral("Irr_Est"), erpclient::MsgDlgType::Confirmation,
                             platform::ui::Buttons::YesNo) == platform::ui::DialogResult::Yes;
}

void TfrmRetProdAcab::restoreRefusedDeletion(const QString& withdrawal)
{
    // the removals were never posted: the list and both line sets come back from the server
    // the line sets first: emptying them needs no server
    for (RecordSet* lines : {&cdsItemRetAcab, &cdsItemAcabado})
        if (lines->active())
            lines->emptyDataSet();
    // The unforced call was handed this very field, so it is set back to the number read before
    // the removal, ahead of the reload.
    retProdAcabUnit().stNrRetirada = withdrawal;
    setViewErrorsEnabled(false);
    pgcPadrao->SetActivePage(tshFolhaDados);
    pgcPadraoChange();
    sbtVerificarClick();
    loadItemsOfCurrentWithdrawal();
}
