#include "Cli_Est59000/ItemArithmetic.h"
#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "collaborators/RdmRetProdAcab.h"
#include "collaborators/ServerAnswer.h"
#include "platform/data/Abort.h"
#include "platform/data/WireValue.h"

#include <QScopedValueRollback>
#include <QUuid>
#include <utility>

using erpclient::session;
using platform::data::Field;
using platform::data::RecordSet;
using platform::data::RecordState;
namespace Rdm = collaborators::RdmRetProdAcab;

namespace {

// The grid and inputs bound to the items follow again however the item pass ends.
class SuspendedItemControls {
public:
    explicit SuspendedItemControls(RecordSet& items) : items_(items) { items_.disableControls(); }
    ~SuspendedItemControls() { resume(); }
    void resume()
    {
        // The exchange lets the controls be enabled once: after an early resume, the destructor
        // finds the flag false and does nothing.
        if (std::exchange(suspended_, false))
            items_.enableControls();
    }
    // A copy would enable the controls a second time for a single disable.
    SuspendedItemControls(const SuspendedItemControls&) = delete;
    SuspendedItemControls& operator=(const SuspendedItemControls&) = delete;

private:
    RecordSet& items_;
    bool suspended_ = true;
};

// Each entry pairs a server error code with the message key to show, split at the bar. Their order
// decides which one is reported when several are present.
const QStringList componentAndProductErrors = {
    QStringLiteral("EST59000_1|Prod_Ina"), QStringLiteral("EST59000_2|Prod_Est"),
    QStringLiteral("EST59000_3|ProdAcab_Ina"), QStringLiteral("EST59000_4|ProdAcab_Est"),
    QStringLiteral("EST59000_5|Prod_NRelacReti")};
// A pending inventory rules out forcing, while irregular stock is the one refusal that can be
// forced.
const QString inventoryPending = QStringLiteral("LIB00200_4");
const QString stockIrregular = QStringLiteral("LIB00200_3");

} // namespace

void TfrmRetProdAcab::sbtConfirmarClick()
{
    // a key is only kept for the withdrawal still pending from the call that got no answer: its
    // header, or only its lines when the header was left as it was
    if (cdsRetiProdAcab.changeCount() == 0 && cdsItemRetAcab.changeCount() == 0 &&
        cdsItemAcabado.changeCount() == 0) {
        confirmationKey_.clear();
        forcedConfirmationKey_.clear();
    }
    // the checks' first read and the item pass's positions in one round trip
    const erpclient::CallPrefetch firstReads(firstConfirmationReads());
    checkBeforeConfirming();
    const double componentsTotal = completeItems();
    valueFinishedProductLine(componentsTotal);
    completeHeaderForPosting();
    // the clerk forced it already and its answer was lost: the retry is that forced call again,
    // so that stock come in since cannot let a plain call post it a second time
    const bool retryingForced =
        !forcedConfirmationKey_.isEmpty() && forcedConfirmationRequest_ == confirmationRequest();
    // changed since, it was never forced as it stands: the server and the clerk are asked
    // again, under that call's key, so that a forced call that did post is not posted twice
    if (!forcedConfirmationKey_.isEmpty() && !retryingForced)
        confirmationKey_ = std::exchange(forcedConfirmationKey_, {});
    sendConfirmation(retryingForced);
    if (!RetornouErro())
        acceptConfirmation();
    else
        handleRefusedConfirmation(!retryingForced);
    retProdAcabUnit().boTestaPost = true;
}

void TfrmRetProdAcab::checkBeforeConfirming()
{
    const QString control = collaborators::textOf(
        Rdm::ProdCtrlEst(netRetProdAcab, dbeProdAcab->text(), medCdFilial->text()));
    if (control == QLatin1String("N") &&
        msgPadrao.ShowMsg(QStringLiteral("ProdNaoCtrl"), erpclient::MsgDlgType::Confirmation,
                          platform::ui::Buttons::YesNo) != platform::ui::DialogResult::Yes) {
        // an accepted product's input is locked: the focus then stays where it was
        if (dbeProdAcab->canFocus())
            dbeProdAcab->setFocus();
        throw platform::Abort{};
    }
    // leaving a value input stores its text and computes the header total
    if (activeControl() == dbeVrUnitRet)
        dbQuantidade->setFocus();
    else if (activeControl() == dbQuantidade)
        dbeVrUnitRet->setFocus();
    showItemsForExplosion();
    const QString quantity = dbQuantidade->text();
    if (quantity.isEmpty()) {
        dbQuantidade->setFocus();
        reportKey(QStringLiteral("Qtd_Inf"));
    }
    if (quantity == QLatin1String("0,000")) {
        dbQuantidade->setFocus();
        reportKey(QStringLiteral("Quant_Menor"));
    }
    dbgItens->setFocus();
    showItemsForExplosion();
    if (cdsRetiProdAcab.state() == RecordState::Edit)
        loadComposition();
    if (branchFlagIs(QStringLiteral("IDUTILALMOX"), QStringLiteral("S")))
        Vd_Almoxarife(true);
    if (branchFlagIs(QStringLiteral("IDUTILLCESTQ"), QStringLiteral("S")))
        Vd_Localizacao(true);
    Vd_TipoReti(true);
    if (cdsErros.active() && !cdsErros.isEmpty())
        cdsErros.emptyDataSet();
    const QVariant date = header(QStringLiteral("DTMOVIESTQ")).value();
    Field& lineDate = cdsItemAcabado.fieldByName(QStringLiteral("DTLANCMOVI"));
    if (lineDate.value() != date) {
        cdsItemAcabado.edit();
        lineDate.setValue(date);
        cdsItemAcabado.post();
    }
    refuseComponentsWithoutStockControl();
}

void TfrmRetProdAcab::showItemsForExplosion()
{
    // items an explosion or a rescale left half-way are built again, as an empty list is
    if (!cdsItemRetAcab.isEmpty() && !itemsHalfBuilt_)
        return;
    pgcPadrao->SetActivePage(tshFormulario);
    dbgItens->setSelectedIndex(erpclient::IndiceCol(*dbgItens, QStringLiteral("CDARVPROD")));
    grbDadosExit();
}

// Any flag other than "S", an empty one included, refuses the component. A composition that was
// not opened is passed over without a check.
void TfrmRetProdAcab::refuseComponentsWithoutStockControl()
{
    if (!cdsItemCompos.active())
        return;
    for (cdsItemCompos.first(); !cdsItemCompos.eof(); cdsItemCompos.next()) {
        if (cdsItemCompos.fieldByName(QStringLiteral("IDCNTRESTOQ")).asString() !=
            QLatin1String("S"))
            erpclient::MensErro(
                msgPadrao.Msg(QStringLiteral("Produto")) + QLatin1Char(' ') +
                    cdsItemCompos.fieldByName(QStringLiteral("CDARVPROD")).asString() +
                    QLatin1Char(' ') + msgPadrao.Msg(QStringLiteral("Compos_NEst")),
                true);
    }
}

// Completes the items one by one and returns the sum of their totals. The total is read after
// completeItem because that call may just have priced the row: items of 100 and 150 return 250.
double TfrmRetProdAcab::completeItems()
{
    double total = 0;
    cdsItemRetAcab.first();
    SuspendedItemControls suspended(cdsItemRetAcab);
    // Kept in a local for the whole pass, so it is still alive when completeItem reads each stock
    // position.
    const erpclient::StockPositionPrefetch positions(netEstoque, expectedStockReads());
    for (; !cdsItemRetAcab.eof(); cdsItemRetAcab.next()) {
        completeItem();
        // A row still in edit without a warehouse is completeItem's sign that no origin was found.
        // The controls are resumed before the report, so the grid follows the item named.
        if (cdsItemRetAcab.editing() &&
            erpclient::EmptyString(item(QStringLiteral("CDALMOXARIFE")).asString())) {
            item(QStringLiteral("CDARVPROD")).focusControl();
            suspended.resume();
            reportKey(QStringLiteral("Almox_inf"));
        }
        total += item(QStringLiteral("VRTOTLANCTO")).asFloat();
    }
    cdsItemRetAcab.first();
    return total;
}

// what the confirmation reads first when nothing the checks change alters them: whether the
// product controls stock, and the items' positions
QList<erpclient::PlannedCall> TfrmRetProdAcab::firstConfirmationReads()
{
    QList<erpclient::PlannedCall> reads{
        Rdm::planProdCtrlEst(netRetProdAcab, dbeProdAcab->text(), medCdFilial->text())};
    const QList<erpclient::StockPositionRead> positions = expectedStockReads();
    if (!positions.isEmpty())
        reads.append(erpclient::planStockPositions(netEstoque, positions));
    return reads;
}

// Lists the stock positions the item pass is expected to read, so they can be fetched ahead. An
// empty list just means nothing is fetched early.
QList<erpclient::StockPositionRead> TfrmRetProdAcab::expectedStockReads()
{
    int type = 0;
    try {
        type = costType();
    } catch (const platform::Error&) {
        return {}; // the first read reports it, where it always did
    }
    const bool including = cdsRetiProdAcab.state() == RecordState::Insert;
    const bool warehouses = branchFlagIs(QStringLiteral("IDUTILALMOX"), QStringLiteral("S"));
    const QDateTime date = header(QStringLiteral("DTMOVIESTQ")).asDateTime();
    const auto column = [this](const char* name) {
        return item(QString::fromLatin1(name)).index();
    };
    const int warehouse = column("CDALMOXARIFE"), location = column("CDLOCALESTOQ"),
              lot = column("NRLOTEESTQ"), subLot = column("NRSUBLOTE");
    QList<erpclient::StockPositionRead> reads;
    // Values are taken by row number, which leaves the current record where completeItems placed
    // it.
    for (int row = 0; row < cdsItemRetAcab.recordCount(); ++row) {
        const auto value = [&](int at) { return cdsItemRetAcab.valueAt(row, at).toString(); };
        // The values are positional: their order has to match the members of StockPositionRead.
        erpclient::StockPositionRead read{medCdFilial->text(),
                                          value(column("CDPRODUTO")),
                                          value(warehouse),
                                          value(location),
                                          value(lot),
                                          value(subLot),
                                          date,
                                          value(column("NRLANCESTQ")),
                                          value(column("CDFILIAL")),
                                          type,
                                          -1};
        if (including && cdsItemRetAcab.valueAt(row, warehouse).isNull()) {
            // the server chooses a new item's origin where the branch has warehouses
            if (warehouses)
                continue;
            // The same single blanks that completeItem writes when the branch has no warehouses,
            // so the position asked for ahead matches the one that item will have.
            read.warehouse = read.location = read.lot = read.subLot = QStringLiteral(" ");
        }
        reads.append(read);
    }
    return reads;
}

// Aligns the item's date with the header, then takes one of two paths. A new item without a
// warehouse gets its origin, is checked by Vd_Quantidade and posted. Any other item has its stock
// position read and takes the cost from there if it has no unit value.
void TfrmRetProdAcab::completeItem()
{
    const QVariant date = header(QStringLiteral("DTMOVIESTQ")).value();
    if (item(QStringLiteral("DTLANCMOVI")).value() != date) {
        cdsItemRetAcab.edit();
        item(QStringLiteral("DTLANCMOVI")).setValue(date);
        cdsItemRetAcab.post();
    }
    const bool altering = cdsRetiProdAcab.state() == RecordState::Edit;
    const Field& quantity = header(QStringLiteral("QTTOTLANCTO"));
    if (altering &&
        cdsItemCompos.locate(QStringLiteral("CDPRODUTO"), item(QStringLiteral("CDPRODUTO")).value(),
                             true) &&
        quantity.value() != quantity.oldValue()) {
        // No field is written between the two calls: they make the item's edit and post events run
        // again after the header quantity changed. The locate before them also moves cdsItemCompos
        // to this component.
        cdsItemRetAcab.edit();
        cdsItemRetAcab.post();
    }
    // Null means not yet completed. An item of a branch without warehouses holds a single blank
    // after its first pass, so a retry does not come through here again.
    if (!altering && item(QStringLiteral("CDALMOXARIFE")).isNull()) {
        cdsItemRetAcab.edit();
        const bool warehouses = branchFlagIs(QStringLiteral("IDUTILALMOX"), QStringLiteral("S"));
        if (warehouses) {
            completeItemOrigin();
            values.boVerificaItem = false;
        }
        // Finding the origin can end the row's edit. The writes below need it open, so the
        // confirmation stops here.
        if (cdsItemRetAcab.state() != RecordState::Edit)
            throw platform::Abort{};
        if (erpclient::EmptyString(item(QStringLiteral("CDALMOXARIFE")).asString())) {
            // the pass reports it with the controls following again
            if (warehouses)
                return;
            for (const char* name : {"CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE"})
                item(QString::fromLatin1(name)).setString(QStringLiteral(" "));
        }
        Vd_Quantidade(true);
        // just checked and priced: the grid's own check of a clerk's edit need not run again
        values.boVerificaItem = false;
        cdsItemRetAcab.post();
        return;
    }
    readStockPosition();
    // No position means a cost of 0, and then nothing is filled in. A unit value of zero is not
    // null and is kept, so a clerk's entry is not overwritten.
    const bool hasPosition = cdsPosEstdia.active() && !cdsPosEstdia.isEmpty();
    const double cost =
        hasPosition ? cdsPosEstdia.fieldByName(QStringLiteral("VRCUSTOPROD")).asFloat() : 0;
    if (cost > 0 && item(QStringLiteral("VRUNILANCTO")).isNull()) {
        cdsItemRetAcab.edit();
        item(QStringLiteral("VRUNILANCTO")).setFloat(cost);
        item(QStringLiteral("VRLANCTOEST")).setFloat(cost);
        item(QStringLiteral("VRLANCTOBRUT"))
            .setFloat(cdsPosEstdia.fieldByName(QStringLiteral("VRCUSTOBRUT")).asFloat());
        cdsItemRetAcab.post();
    }
}

// Outside an alteration this is the factor kept for the product last validated. A header reopened
// after a failed call is in edit as well, so its retry reads the factor from the product query.
double TfrmRetProdAcab::finishedProductFactor()
{
    if (cdsRetiProdAcab.state() != RecordState::Edit)
        return retProdAcabUnit().vrFatoConv;
    // the product validated last may be another one: an altered withdrawal keeps its own
    qryProduto.Close();
    qryProduto.ParamByName(QStringLiteral("P_CDPRODUTO"))
        .setAsString(header(QStringLiteral("CDPRODUTO")).asString());
    qryProduto.Open();
    return qryProduto.FieldByName(QStringLiteral("VRFATOCONV")).asFloat();
}

void TfrmRetProdAcab::valueFinishedProductLine(double componentsTotal)
{
    const double quantity = header(QStringLiteral("QTTOTLANCTO")).asFloat();
    const QVariant unitValue = header(QStringLiteral("VRUNILANCTO")).value();
    const double factor = finishedProductFactor();
    auto line = [this](const char* name) -> Field& {
        return cdsItemAcabado.fieldByName(QString::fromLatin1(name));
    };
    cdsItemAcabado.edit();
    line("QTTOTLANCTO").setFloat(quantity);
    // A value can come from either side: no unit value with a component total of 250 goes on, no
    // unit value with a total of 0 is refused.
    if ((unitValue.isNull() || unitValue.toDouble() == 0) && componentsTotal == 0) {
        dbeVrUnitRet->setFocus();
        reportKey(QStringLiteral("Valor_Inf"));
    }
    const PostingLineValues values = valuePostingLine(quantity, unitValue, factor, componentsTotal);
    line("VRLANCTOBRUT").setFloat(values.grossValue);
    line("VRLANCTOEST").setFloat(values.stockValue);
    line("VRTOTLANCTO").setFloat(values.totalValue);
    line("VRUNILANCTO").setFloat(values.unitValue);
    line("QTLANCTOEST").setFloat(values.stockQuantity);
    cdsItemAcabado.post();
}

// Warehouse and location are stored as one blank where the branch does not use them. The post at
// the end matters, since pendingChanges reads the change log and not an edit still open.
void TfrmRetProdAcab::completeHeaderForPosting()
{
    if (!cdsRetiProdAcab.editing())
        cdsRetiProdAcab.edit();
    if (!branchFlagIs(QStringLiteral("IDUTILALMOX"), QStringLiteral("S")))
        header(QStringLiteral("CDALMOXENTR")).setString(QStringLiteral(" "));
    if (!branchFlagIs(QStringLiteral("IDUTILLCESTQ"), QStringLiteral("S")))
        header(QStringLiteral("CDLCESTENTR")).setString(QStringLiteral(" "));
    // The header has room for one exit place, so it takes that of the first item, whatever the
    // others hold.
    if (!cdsItemRetAcab.isEmpty()) {
        cdsItemRetAcab.first();
        header(QStringLiteral("CDALMOXSAID"))
            .setValue(item(QStringLiteral("CDALMOXARIFE")).value());
        header(QStringLiteral("CDLCESTSAID"))
            .setValue(item(QStringLiteral("CDLOCALESTOQ")).value());
    }
    cdsRetiProdAcab.post();
}

// A set without changes is sent as an empty QVariant, not as an empty packet.
QVariant TfrmRetProdAcab::pendingChanges(const RecordSet& rows)
{
    return rows.changeCount() > 0 ? QVariant::fromValue(rows.changePacket()) : QVariant();
}

QByteArray TfrmRetProdAcab::confirmationRequest()
{
    QByteArray wire;
    platform::data::appendWire(
        wire, QVariantList{pendingChanges(cdsRetiProdAcab), pendingChanges(cdsItemAcabado),
                           pendingChanges(cdsItemRetAcab), dbdDtMoviEstq->date(),
                           dbeProdAcab->text(), medCdTipoReti->text()});
    return wire;
}

void TfrmRetProdAcab::sendConfirmation(bool forced)
{
    QVariant headerChanges = pendingChanges(cdsRetiProdAcab);
    QVariant lineChanges = pendingChanges(cdsItemAcabado);
    QVariant itemChanges = pendingChanges(cdsItemRetAcab);
    // sent by value: the server's copies are not read back
    QString withdrawal = header(QStringLiteral("NRCTRLMOVEST")).asString();
    QString exitPosting = header(QStringLiteral("NRLANESTSAID")).asString();
    QString entryPosting = header(QStringLiteral("NRLANESTENTR")).asString();
    QDateTime date(dbdDtMoviEstq->date(), QTime(0, 0));
    QString& key = forced ? forcedConfirmationKey_ : confirmationKey_;
    if (key.isEmpty()) {
        key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (forced)
            forcedConfirmationRequest_ = confirmationRequest();
    }
    const QString branch = medCdFilial->text();
    QVariant answer;
    try {
        std::optional<erpclient::BusyNotice> busy;
        if (!forced)
            busy.emplace(this, erpclient::AviKind::Server,
                         msgPadrao.Msg(QStringLiteral("SetDados")));
        answer = Rdm::ConfirmaProdAcab(
            netRetProdAcab, headerChanges, lineChanges, itemChanges, branch, session().FiliProc,
            withdrawal, exitPosting, entryPosting, date, session().DataProc(branch),
            retProdAcabUnit().dtEvolEstoq, session().Operador, forced, QStringLiteral("N"),
            dbeProdAcab->text(), medCdTipoReti->text(), key);
        loadPostingAnswer(answer);
        // the server may have posted it: a retry with this key gets the same answer again
        if (!RetornouErro() && withdrawal.isEmpty() && retProdAcabUnit().stNrRetirada.isEmpty())
            throw platform::Error(
                QStringLiteral("O servidor não informou o número da retirada lançada."));
        // the server kept this answer under the key: a new confirmation is a new request
        key.clear();
    } catch (const platform::Error&) {
        // the withdrawal stays pending and can be corrected or confirmed again
        cdsRetiProdAcab.edit();
        throw;
    }
}

// The answer is a list: the error packet at 0 and the withdrawal number at 1. If the second
// element is missing, value() yields an empty string, which sendConfirmation then notices.
void TfrmRetProdAcab::loadPostingAnswer(const QVariant& answer)
{
    const platform::data::DataPacket errors = collaborators::packetAt(answer, 0);
    const QVariantList elements = answer.toList();
    cdsErros.setData(errors);
    retProdAcabUnit().stNrRetirada = elements.value(1).toString();
}

void TfrmRetProdAcab::mergePostedChanges()
{
    // Merging makes the sent rows the new baseline and empties the change logs. The next
    // confirmation then finds no changes and starts with a fresh key.
    for (RecordSet* rows : {&cdsRetiProdAcab, &cdsItemRetAcab, &cdsItemAcabado})
        rows->mergeChangeLog();
    // A session bound to one branch keeps its branch panel as it is.
    if (!session().ModuFili)
        erpclient::SetChildEnabled(*panFiltro, true);
}

void TfrmRetProdAcab::acceptConfirmation()
{
    // a new withdrawal's local row has none of the server's numbers: the refresh brings the
    // posted one, and a refresh that fails leaves the list as the server last gave it
    if (header(QStringLiteral("NRCTRLMOVEST")).asString().isEmpty()) {
        const QString posted = retProdAcabUnit().stNrRetirada;
        {
            const QScopedValueRollback held(lineLoadHeld_, true);
            cdsRetiProdAcab.revertRecord();
        }
        retProdAcabUnit().stNrRetirada = posted;
    }
    mergePostedChanges();
    setViewErrorsEnabled(false);
    // posted whatever the refresh does: a clerk told only of its failure would post it again
    const QString posted = QStringLiteral("A retirada %1 foi gravada, mas a lista não pôde ser "
                                          "atualizada")
                               .arg(retProdAcabUnit().stNrRetirada);
    try {
        sbtVerificarClick();
    } catch (const platform::Error& error) {
        erpclient::MensErro(QStringLiteral("%1: %2").arg(posted, error.message()), false);
    } catch (const platform::Abort&) {
        // the refresh showed the server's answer already
        erpclient::MensErro(posted + QLatin1Char('.'), false);
    }
    if (cdsErros.active() && !cdsErros.isEmpty())
        cdsErros.emptyDataSet();
}

// Also moves cdsErros to the row found, so its current record can change with each question.
bool TfrmRetProdAcab::hasErrorCode(const QString& code)
{
    return cdsErros.active() && cdsErros.locate(QStringLiteral("CDERRO"), code, true);
}

bool TfrmRetProdAcab::clerkForcesIrregularStock(bool mayForce)
{
    // a forced answer that still holds the stock check: the server's branch no longer allows it
    if (!branchFlagIs(QStringLiteral("IDPERMESTNEG"), QStringLiteral("S")) || !mayForce) {
        if (hasErrorCode(stockIrregular))
            showErrorKey(QStringLiteral("Atua_EstN"));
        return false;
    }
    // behind a pending inventory the stock cannot be forced
    return hasErrorCode(stockIrregular) && !hasErrorCode(inventoryPending) &&
           msgPadrao.ShowMsg(QStringLiteral("Irr_Est"), erpclient::MsgDlgType::Confirmation,
                             platform::ui::Buttons::YesNo) == platform::ui::DialogResult::Yes;
}

// Shows the message and lets the caller go on. Where the confirmation has to stop, the caller
// throws Abort itself.
void TfrmRetProdAcab::showErrorKey(const QString& key)
{
    erpclient::MensErro(msgPadrao.Msg(key), false);
}

// Reports the first code found in table order and ends the confirmation, even when several are
// present. Error viewing is enabled before the Abort, which would otherwise skip it.
void TfrmRetProdAcab::refuseOnComponentOrProductErrors()
{
    for (const QString& entry : componentAndProductErrors) {
        const QStringList codeAndKey = entry.split(QLatin1Char('|'));
        if (!hasErrorCode(codeAndKey[0]))
            continue;
        showErrorKey(codeAndKey[1]);
        enableErrorViewing();
        throw platform::Abort{};
    }
}

void TfrmRetProdAcab::handleRefusedConfirmation(bool mayForce)
{
    setViewErrorsEnabled(true);
    // the item flags follow cdsErros by themselves; the withdrawal goes back to correction
    if (!cdsRetiProdAcab.editing())
        cdsRetiProdAcab.edit();
    refuseOnComponentOrProductErrors();
    if (hasErrorCode(inventoryPending))
        showErrorKey(QStringLiteral("Invent_Pendente"));
    if (clerkForcesIrregularStock(mayForce)) {
        cdsRetiProdAcab.post();
        sendConfirmation(true);
        // the forced call passes only the stock check: any other refusal still holds
        if (!RetornouErro()) {
            acceptConfirmation();
            return;
        }
        handleRefusedConfirmation(false);
        return;
    }
    enableErrorViewing();
}
