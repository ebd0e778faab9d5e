#include "Cli_Est59000/ItemArithmetic.h"
#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "collaborators/RdmRetProdAcab.h"

#include <QScopedValueRollback>
#include <exception>

using platform::data::RecordState;
namespace Rdm = collaborators::RdmRetProdAcab;

namespace {

// boInsere is up only while the explosion inserts items, whatever way it ends
class InsertingItems {
public:
    InsertingItems() { retProdAcabUnit().boInsere = true; }
    ~InsertingItems() { retProdAcabUnit().boInsere = false; }
    InsertingItems(const InsertingItems&) = delete;
    InsertingItems& operator=(const InsertingItems&) = delete;
};

// An item left half-written by a failure is dropped, rather than posted by whatever moves next
class CancelledOnFailure {
public:
    explicit CancelledOnFailure(platform::data::RecordSet& items)
        : items_(items), failures_(std::uncaught_exceptions())
    {}
    ~CancelledOnFailure()
    {
        if (std::uncaught_exceptions() > failures_ && items_.editing())
            items_.cancel();
    }
    CancelledOnFailure(const CancelledOnFailure&) = delete;
    CancelledOnFailure& operator=(const CancelledOnFailure&) = delete;

private:
    platform::data::RecordSet& items_;
    int failures_;
};

} // namespace

void TfrmRetProdAcab::grbDadosExit()
{
    const RecordState state = cdsRetiProdAcab.state();
    // an item's check puts the focus in the grid: when the confirmation runs this from inside
    // the header, that move must not build the items again under the item being posted
    if ((state != RecordState::Insert && state != RecordState::Edit) || leavingHeader_)
        return;
    const QScopedValueRollback leaving(leavingHeader_, true);
    Vd_DtLancamento(true);
    Vd_ProdAcabado(true);
    Vd_TipoReti(true);
    const platform::data::Field& quantity = header(QStringLiteral("QTTOTLANCTO"));
    if (quantity.isNull()) {
        dbQuantidade->setFocus();
        reportKey(QStringLiteral("Qtd_Inf"));
    }
    if (quantity.asFloat() == 0) {
        dbQuantidade->setFocus();
        reportKey(QStringLiteral("Quant_Menor"));
    }
    header(QStringLiteral("VRTOTLANCTO"))
        .setFloat(quantity.asFloat() * header(QStringLiteral("VRUNILANCTO")).asFloat());
    if (!itemsFollowHeader()) {
        if (state == RecordState::Insert)
            explodeComposition();
        else
            rescaleItems();
    }
    ControlaBotoes(dtsPadrao);
}

TfrmRetProdAcab::ExplosionBasis TfrmRetProdAcab::currentExplosionBasis()
{
    // A change in any of these values makes the items count as out of date. A new header value
    // that affects the items must be added here too.
    return {header(QStringLiteral("NRCTRLMOVEST")).asString(), dbeProdAcab->text(),
            header(QStringLiteral("QTTOTLANCTO")).value(),
            header(QStringLiteral("DTMOVIESTQ")).asDateTime()};
}

bool TfrmRetProdAcab::itemsFollowHeader()
{
    // leaving the header again, or confirming, keeps what the clerk typed in the grid
    return !cdsItemRetAcab.isEmpty() && lastExplosion_ == currentExplosionBasis();
}

void TfrmRetProdAcab::loadComposition()
{
    cdsItemCompos.setData(erpclient::CheckResultServ(
        Rdm::GetItemCompos(netRetProdAcab, medCdFilial->text(), dbeProdAcab->text()), true, 0));
}

void TfrmRetProdAcab::explodeComposition()
{
    // an explosion that fails half-way leaves items that follow nothing
    lastExplosion_.reset();
    if (!cdsItemRetAcab.isEmpty())
        cdsItemRetAcab.emptyDataSet();
    loadComposition();
    if (cdsItemCompos.isEmpty())
        return;
    cdsItemRetAcab.emptyDataSet();
    cdsItemCompos.first();
    // a post refused earlier must not silently stop the first item
    retProdAcabUnit().boTestaPost = true;
    itemsHalfBuilt_ = true;
    {
        const InsertingItems inserting;
        const CancelledOnFailure halfBuilt(cdsItemRetAcab);
        for (; !cdsItemCompos.eof(); cdsItemCompos.next())
            addComponentItem();
    }
    itemsHalfBuilt_ = false;
    lastExplosion_ = currentExplosionBasis();
}

void TfrmRetProdAcab::addComponentItem()
{
    auto component = [this](const char* name) -> platform::data::Field& {
        return cdsItemCompos.fieldByName(QString::fromLatin1(name));
    };
    // appended, so the items keep the composition's order
    cdsItemRetAcab.append();
    for (const char* name : {"CDPRODUTO", "CDARVPROD", "NMPRODUTO", "SGUNIDADE"})
        item(QString::fromLatin1(name)).setString(component(name).asString());
    // The conversion factor is passed as a variant, so a null reaches explodeComponent as null and
    // not as 0.
    const ComponentQuantities quantities =
        explodeComponent(header(QStringLiteral("QTTOTLANCTO")).asFloat(),
                         component("QTITEMCOMPOS").asFloat(), component("VRFATOCONV").value());
    item(QStringLiteral("QTTOTLANCTO")).setFloat(quantities.quantity);
    item(QStringLiteral("QTLANCTOEST")).setFloat(quantities.stockQuantity);

    qryProduto.Close();
    qryProduto.ParamByName(QStringLiteral("P_CDPRODUTO"))
        .setAsString(item(QStringLiteral("CDPRODUTO")).asString());
    qryProduto.Open();
    // A product the query does not find leaves the code blank and does not stop the explosion.
    item(QStringLiteral("CDPRODMOVI"))
        .setString(qryProduto.IsEmpty()
                       ? QString()
                       : qryProduto.FieldByName(QStringLiteral("CDPRODESTO")).asString());

    // Stock position and cost are read here only if the branch uses neither warehouses nor lots;
    // otherwise this method leaves the value fields alone.
    if (branchFlagIs(QStringLiteral("IDUTILALMOX"), QStringLiteral("N")) &&
        branchFlagIs(QStringLiteral("IDUTILLOTE"), QStringLiteral("N"))) {
        // The grid stands on the quantity column while the stock position is read, then goes to
        // the product code.
        dbgItens->setSelectedIndex(erpclient::IndiceCol(*dbgItens, QStringLiteral("QTTOTLANCTO")));
        readStockPosition();
        dbgItens->setSelectedIndex(erpclient::IndiceCol(*dbgItens, QStringLiteral("CDARVPROD")));
        const double cost = cdsPosEstdia.isEmpty()
                                ? 0
                                : cdsPosEstdia.fieldByName(QStringLiteral("VRCUSTOPROD")).asFloat();
        // A missing position counts as cost 0 and writes no values. A cost of 2.5 with a quantity
        // of 4 gives a total of 10.
        if (cost > 0) {
            item(QStringLiteral("VRUNILANCTO")).setFloat(cost);
            item(QStringLiteral("VRTOTLANCTO")).setFloat(cost * quantities.quantity);
        }
    }
    cdsItemRetAcab.post();
}

void TfrmRetProdAcab::rescaleItems()
{
    loadComposition();
    if (cdsItemCompos.isEmpty())
        return;
    const platform::data::Field& quantity = header(QStringLiteral("QTTOTLANCTO"));
    // against the quantity as the withdrawal was loaded; items rescaled away from it follow the
    // quantity back, and items at its scale keep what the clerk typed
    const bool offLoadedScale = lastExplosion_ &&
                                lastExplosion_->withdrawal == currentExplosionBasis().withdrawal &&
                                lastExplosion_->quantity != quantity.oldValue();
    if (quantity.value() == quantity.oldValue() && !offLoadedScale)
        return;
    // until the loop ends the items follow no quantity: one that fails half-way leaves them off
    // the loaded scale, and the next exit rescales them again
    lastExplosion_ = ExplosionBasis{currentExplosionBasis().withdrawal, {}, {}, {}};
    // as for the explosion: a post refused earlier must not silently stop the first item
    retProdAcabUnit().boTestaPost = true;
    itemsHalfBuilt_ = true;
    const CancelledOnFailure halfRescaled(cdsItemRetAcab);
    for (cdsItemRetAcab.first(); !cdsItemRetAcab.eof(); cdsItemRetAcab.next()) {
        if (!cdsItemCompos.locate(QStringLiteral("CDPRODUTO"),
                                  item(QStringLiteral("CDPRODUTO")).asString(), true))
            continue;
        cdsItemRetAcab.edit();
        const ComponentQuantities quantities = explodeComponent(
            quantity.asFloat(), cdsItemCompos.fieldByName(QStringLiteral("QTITEMCOMPOS")).asFloat(),
            cdsItemCompos.fieldByName(QStringLiteral("VRFATOCONV")).value());
        item(QStringLiteral("QTTOTLANCTO")).setFloat(quantities.quantity);
        item(QStringLiteral("QTLANCTOEST")).setFloat(quantities.stockQuantity);
        cdsItemRetAcab.post();
    }
    itemsHalfBuilt_ = false;
    lastExplosion_ = currentExplosionBasis();
}
