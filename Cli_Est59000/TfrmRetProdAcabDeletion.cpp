#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "collaborators/RdmRetProdAcab.h"
#include "platform/data/Abort.h"

#include <QUuid>

using erpclient::session;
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
    QDateTime date = header(QStringLiteral("DTMOVIESTQ")).asDateTime();
    if (dtsPadrao.state() != RecordState::Browse)
        return;
    if (msgFrmPadrao.ShowMsg(QStringLiteral("Excl"), erpclient::MsgDlgType::Confirmation,
                             platform::ui::Buttons::YesNo) != platform::ui::DialogResult::Yes) {
        sbtVerificarClick();
        return;
    }
    const QString withdrawal = header(QStringLiteral("NRCTRLMOVEST")).asString();
    const platform::data::DataPacket listBefore = cdsRetiProdAcab.data();
    try {
        QVariant lineChanges, itemChanges;
        removeCurrentWithdrawal(lineChanges, itemChanges);
        if (cdsErros.active() && !cdsErros.isEmpty())
            cdsErros.emptyDataSet();
        const QVariant headerChanges = pendingChanges(cdsRetiProdAcab);
        sendDeletion(headerChanges, lineChanges, itemChanges, date, false);
        bool deleted = !RetornouErro();
        if (!deleted && handleRefusedDeletion(true)) {
            sendDeletion(headerChanges, lineChanges, itemChanges, date, true);
            // the forced call passes only the stock check: any other refusal still holds
            deleted = !RetornouErro();
            if (!deleted)
                handleRefusedDeletion(false);
        }
        if (!deleted) {
            restoreRefusedDeletion(withdrawal, listBefore);
            enableErrorViewing();
            return;
        }
    } catch (const platform::Error&) {
        // the call's own error is the one to show, even when the refresh cannot reach the
        // server either: the list is whole again by then
        try {
            restoreRefusedDeletion(withdrawal, listBefore);
        } catch (const platform::Error&) {
        } catch (const platform::Abort&) {
        }
        throw;
    }
    mergePostedChanges();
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
    const bool linesHeld = itemsBelongToCurrentWithdrawal();
    if (!linesHeld)
        requestListAsFiltered();
    {
        const RemovingItems removing;
        if (!linesHeld)
            loadItemsOfCurrentWithdrawal();
        cdsItemRetAcab.first();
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
    if (hasErrorCode(QStringLiteral("LIB00200_4")))
        showErrorKey(QStringLiteral("Invent_Pendente"));
    for (const char* codeAndKey :
         {"EST59000_3|ProdAcab_Ina", "EST59000_4|ProdAcab_Est", "EST59000_5|Prod_NRelacReti"}) {
        const QStringList parts = QString::fromLatin1(codeAndKey).split(QLatin1Char('|'));
        if (hasErrorCode(parts[0])) {
            showErrorKey(parts[1]);
            return false;
        }
    }
    return clerkForcesIrregularStock(mayForce);
}

void TfrmRetProdAcab::restoreRefusedDeletion(const QString& withdrawal,
                                             const platform::data::DataPacket& listBefore)
{
    // the removals were never posted: first undone here, needing no server, then the list and
    // both line sets come back from the server
    emptyLineSets();
    setViewErrorsEnabled(false);
    pgcPadrao->SetActivePage(tshFolhaDados);
    cdsRetiProdAcab.setData(listBefore);
    cdsRetiProdAcab.locate(QStringLiteral("NRCTRLMOVEST"), withdrawal);
    retProdAcabUnit().stNrRetirada = withdrawal;
    pgcPadraoChange();
    sbtVerificarClick();
    loadItemsOfCurrentWithdrawal();
}
