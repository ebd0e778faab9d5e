/*
 * Guards the component items while they are edited, posted and drawn in the grid, and filters what
 * is typed into the header's quantity and unit value. A quantity check runs in a fixed order:
 * Vd_Quantidade derives the stock quantity, readStockPosition fetches the position for the current
 * item, applyStockRule may refuse it, and priceItemFromPosition then writes the values. The record
 * set's before and after events surround that check and share flags in retProdAcabUnit(): boInsere
 * admits inserts, boTestaPost drops a post after a refused one, and boTestaEst remembers a Yes to
 * the stock question.
 */
#include "Cli_Est59000/ItemArithmetic.h"
#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/StockComparison.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "platform/data/Abort.h"
#include "platform/data/FieldText.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keys.h"

using erpclient::session;
using platform::data::Field;
using platform::data::RecordState;

namespace {

// These names serve both record sets: the quantity and unit value are read through item() as well
// as header(), and also name grid columns.
const QString quantityColumn = QStringLiteral("QTTOTLANCTO");
const QString unitValueColumn = QStringLiteral("VRUNILANCTO");
const QString productColumn = QStringLiteral("CDARVPROD");

// What the value inputs and the quantity cell let through: digits, the separators and the
// editing keys; the arrow keys' codes read as characters are dropped too.
bool passesNumberFilter(QChar ch)
{
    return ch.isDigit() || ch == QLatin1Char(',') || ch == QLatin1Char('.') || ch == QChar(8) ||
           ch == QChar(9) || ch == QChar(13);
}

// Stock quantities in messages: "1.234,500 " (grouped, three decimals, a trailing blank).
QString stockText(double quantity)
{
    return platform::data::brazilianNumber(quantity, 3, true) + QLatin1Char(' ');
}

} // namespace

Field& TfrmRetProdAcab::item(const QString& name)
{
    return cdsItemRetAcab.fieldByName(name);
}

Field& TfrmRetProdAcab::header(const QString& name)
{
    return cdsRetiProdAcab.fieldByName(name);
}

// Callers rely on this not returning: cdsItemRetAcabBeforePost sets boTestaPost to false just
// before it and to true further down, so a return would undo the refusal.
void TfrmRetProdAcab::reportKey(const QString& key)
{
    erpclient::MensErro(msgPadrao.Msg(key), true);
}

bool TfrmRetProdAcab::branchFlagIs(const QString& flag, const QString& value)
{
    // An exact comparison, so a blank flag is neither "S" nor "N". Tests against "N" therefore
    // treat blank as switched on, tests against "S" as switched off.
    return cdsParamFilial.fieldByName(flag).asString() == value;
}

int TfrmRetProdAcab::costType()
{
    const QString text = cdsParamFilial.fieldByName(QStringLiteral("CDTIPCUSTEST")).asString();
    bool whole = false;
    // " 2 " gives 2, while a blank or "2a" leaves whole false and raises the error, so no stock
    // position is asked for with a made-up cost type.
    const int type = text.trimmed().toInt(&whole);
    if (!whole)
        throw platform::Error(
            QStringLiteral("'%1' não é um número inteiro válido.").arg(text.trimmed()));
    return type;
}

void TfrmRetProdAcab::readStockPosition()
{
    // Replaces the whole content of cdsPosEstdia with the answer for the current item. The stock
    // rule and the pricing read that set without checking whose position it holds, so this must
    // run first whenever the item or its quantity is checked. The date comes from the header, the
    // rest of the key from the item and the branch field.
    cdsPosEstdia.setData(erpclient::Consulta_PosEstLanc(
        netEstoque, medCdFilial->text(), item(QStringLiteral("CDPRODUTO")).asString(),
        item(QStringLiteral("CDALMOXARIFE")).asString(),
        item(QStringLiteral("CDLOCALESTOQ")).asString(),
        item(QStringLiteral("NRLOTEESTQ")).asString(), item(QStringLiteral("NRSUBLOTE")).asString(),
        header(QStringLiteral("DTMOVIESTQ")).asDateTime(),
        item(QStringLiteral("NRLANCESTQ")).asString(), item(QStringLiteral("CDFILIAL")).asString(),
        costType(), -1));
}

void TfrmRetProdAcab::priceItemFromPosition()
{
    // Without a position the prices are worked out from null costs, rather than from fields of an
    // empty set.
    const bool hasPosition = cdsPosEstdia.active() && !cdsPosEstdia.isEmpty();
    const ItemPrice price = priceFromPosition(
        item(quantityColumn).asFloat(),
        hasPosition ? cdsPosEstdia.fieldByName(QStringLiteral("VRCUSTOPROD")).value() : QVariant(),
        hasPosition ? cdsPosEstdia.fieldByName(QStringLiteral("VRCUSTOBRUT")).value() : QVariant());
    item(unitValueColumn).setFloat(price.unitValue);
    item(QStringLiteral("VRTOTLANCTO")).setFloat(price.totalValue);
    item(QStringLiteral("VRLANCTOEST")).setFloat(price.stockValue);
    item(QStringLiteral("VRLANCTOBRUT")).setFloat(price.grossValue);
}

// With final false an empty quantity is passed over in silence; with final true it is reported.
void TfrmRetProdAcab::Vd_Quantidade(bool final)
{
    const QString text = erpclient::GridText(*dbgItens, quantityColumn, false);
    try {
        if (erpclient::EmptyString(text)) {
            if (final)
                reportKey(QStringLiteral("Quant_inf"));
            return;
        }
        if (!cdsItemRetAcab.editing())
            return;
        qryProduto.Close();
        qryProduto.ParamByName(QStringLiteral("P_CDPRODUTO"))
            .setAsString(item(QStringLiteral("CDPRODUTO")).asString());
        qryProduto.Open();
        item(QStringLiteral("CDPRODMOVI"))
            .setString(qryProduto.FieldByName(QStringLiteral("CDPRODESTO")).asString());
        // the ledger moves QTLANCTOEST: it follows every quantity the check sees
        const double factor =
            effectiveFactor(qryProduto.FieldByName(QStringLiteral("VRFATOCONV")).value());
        // Written before the early return below, so it is refreshed even when another column is
        // selected. A quantity of 10 with an effective factor of 0.5 stores 5.
        item(QStringLiteral("QTLANCTOEST")).setFloat(item(quantityColumn).asFloat() * factor);
        // Leaving the unit value column also comes through here. Stopping at this point keeps the
        // unit value just typed, which priceItemFromPosition would overwrite with the position's
        // cost.
        if (!final && !isCurrentItemColumn(quantityColumn))
            return;
        if (item(quantityColumn).asFloat() < 0)
            reportKey(QStringLiteral("Quant_menor"));
        readStockPosition();
        // Comes before the pricing: a refusal throws, so the item keeps its earlier values.
        applyStockRule();
        priceItemFromPosition();
    } catch (...) {
        // Reached by the silent Abort as well as by reported errors, so each refusal in the check
        // brings the clerk back to the quantity.
        item(quantityColumn).focusControl();
        throw;
    }
}

bool TfrmRetProdAcab::isCurrentItemColumn(const QString& fieldName) const
{
    // With no selected field the answer is false, so the column-specific checks are simply
    // skipped.
    const platform::data::Field* field = dbgItens->selectedField();
    return field && field->name().compare(fieldName, Qt::CaseInsensitive) == 0;
}

void TfrmRetProdAcab::applyStockRule()
{
    const bool hasPosition = cdsPosEstdia.active() && !cdsPosEstdia.isEmpty();
    auto position = [this](const char* name) {
        return cdsPosEstdia.fieldByName(QString::fromLatin1(name));
    };
    const QLatin1String no("N");
    // Any one of these flags set to "N" switches the rule off. A missing position does not: it
    // goes on and counts as a stock of zero.
    if (branchFlagIs(QStringLiteral("IDCTRLESTQ"), no) ||
        branchFlagIs(QStringLiteral("IDESTONLINE"), no) ||
        (hasPosition && position("IDCNTRESTOQ").asString() == no))
        return;
    const double stock = hasPosition ? position("QTESTOQDIA").asFloat() : 0;
    if (!quantityExceedsStock(item(quantityColumn).asFloat(), stock))
        return;
    RetProdAcabUnit& unit = retProdAcabUnit();
    // Already false when the clerk said Yes during this item's edit; the excess is then accepted
    // without asking again.
    if (!unit.boTestaEst)
        return;
    const bool showsPositions = !branchFlagIs(QStringLiteral("IDPERMVISPOSEST"), no);
    const QString unitSymbol = hasPosition ? position("SGUNIDADE").asString() : QString();
    // Only "S" lets the clerk decide; with any other value the excess is refused by the message at
    // the end.
    if (branchFlagIs(QStringLiteral("IDPERMESTNEG"), QStringLiteral("S"))) {
        const QString question = showsPositions ? msgPadrao.Msg(QStringLiteral("Quant>Est")) +
                                                      stockText(stock) + unitSymbol + QChar(13) +
                                                      msgPadrao.Msg(QStringLiteral("Confirma"))
                                                : msgPadrao.Msg(QStringLiteral("Quant_Est")) +
                                                      msgPadrao.Msg(QStringLiteral("Confirma"));
        if (erpclient::ask(question) != platform::ui::DialogResult::Yes) {
            dbgItens->setFocus();
            dbgItens->setSelectedIndex(erpclient::IndiceCol(*dbgItens, quantityColumn));
            throw platform::Abort{};
        }
        // Leaving the cell and posting the item can both run this rule, so the answer is kept
        // between them. The item's post, or the next edit, raises the flag again.
        unit.boTestaEst = false;
        return;
    }
    erpclient::MensErro(showsPositions
                            ? msgPadrao.Msg(QStringLiteral("Produto")) + QLatin1Char(' ') +
                                  item(productColumn).asString() + QLatin1Char('.') +
                                  msgPadrao.Msg(QStringLiteral("Quant>Est")) + stockText(stock) +
                                  unitSymbol
                            : msgPadrao.Msg(QStringLiteral("Quant_Est")),
                        true);
}

void TfrmRetProdAcab::cdsItemRetAcabBeforeInsert()
{
    values.boVerificaItem = true;
    RetProdAcabUnit& unit = retProdAcabUnit();
    // Refuses a new row started from the grid; items are inserted only while the explosion holds
    // boInsere up.
    if (!unit.boInsere)
        throw platform::Abort{};
    // The number must be read now, while the previous item is still current; after the insert the
    // current record is the new one. If it holds "0004", inNrSequItem becomes 4 and the new item
    // gets number 5. An empty set gives 0, so numbering starts at 1.
    const QString current = cdsItemRetAcab.isEmpty()
                                ? QString()
                                : item(QStringLiteral("NRSEQUITEM")).asString().trimmed();
    unit.inNrSequItem = current.isEmpty() ? 0 : current.toInt();
    dbgItens->setSelectedIndex(erpclient::IndiceCol(*dbgItens, productColumn));
}

void TfrmRetProdAcab::cdsItemRetAcabAfterInsert()
{
    RetProdAcabUnit& unit = retProdAcabUnit();
    // The names cross over here: the item's CDFILIAL comes from the header's CDFILIALSAID, while
    // the header's own CDFILIAL goes to CDFILIMOVI. readStockPosition passes the item's CDFILIAL
    // and NRLANCESTQ on, so swapping them would change the position asked for.
    item(QStringLiteral("CDFILIAL")).setString(header(QStringLiteral("CDFILIALSAID")).asString());
    item(QStringLiteral("NRLANCESTQ")).setString(header(QStringLiteral("NRLANESTSAID")).asString());
    item(QStringLiteral("CDFILIMOVI")).setString(header(QStringLiteral("CDFILIAL")).asString());
    item(QStringLiteral("NRSEQUITEM"))
        .setString(erpclient::Ajusta(QString::number(unit.inNrSequItem + 1), 4));
    item(QStringLiteral("IDTIPOMOVI")).setString(QStringLiteral("3"));
    item(QStringLiteral("IDORDEMCLC")).setString(QStringLiteral("9"));
    item(QStringLiteral("DTLANCMOVI")).setValue(header(QStringLiteral("DTMOVIESTQ")).value());
    ++unit.inNrSequItem;
}

void TfrmRetProdAcab::cdsItemRetAcabBeforeEdit()
{
    values.boVerificaItem = true;
    // a Yes to the stock question covers one item's edit: one given up covers no other item
    retProdAcabUnit().boTestaEst = true;
    openHeaderForLineChange();
    // The branch typed in this panel feeds the stock reads of the item, so it must not change
    // while the edit is open.
    erpclient::SetChildEnabled(*panFiltro, false);
}

void TfrmRetProdAcab::cdsItemRetAcabBeforePost()
{
    // Done before the check below, so the stock position is read with the blank location when the
    // branch does not use locations.
    if (!branchFlagIs(QStringLiteral("IDUTILLCESTQ"), QStringLiteral("S")))
        item(QStringLiteral("CDLOCALESTOQ")).setString(QStringLiteral(" "));
    // Catches a quantity posted straight from its cell. Items inserted by the explosion are in
    // Insert state and do not take this path.
    if (cdsItemRetAcab.state() == RecordState::Edit && activeControl() == dbgItens &&
        values.boVerificaItem) {
        completeItemOrigin();
        Vd_Quantidade(false);
    }
    RetProdAcabUnit& unit = retProdAcabUnit();
    // A refusal below leaves the flag down. The next post is then dropped without a second message
    // and raises the flag, so the one after it is checked in full.
    if (!unit.boTestaPost) {
        unit.boTestaPost = true;
        throw platform::Abort{};
    }
    // Must follow the quantity check above, which stops early unless the quantity is still the
    // selected column.
    item(productColumn).focusControl();
    const QString text = erpclient::GridText(*dbgItens, quantityColumn, false);
    // Compares the displayed text, not the number: it depends on the column showing three decimals
    // and a comma, and would miss a zero under another display format.
    if (text == QLatin1String("0,000")) {
        unit.boTestaPost = false;
        reportKey(QStringLiteral("Quant_Menor"));
    }
    if (text.isEmpty()) {
        unit.boTestaPost = false;
        reportKey(QStringLiteral("Qtd_Inf"));
    }
    // The total is rebuilt on every accepted post, whatever was stored before: 4 units at 2.50
    // give 10.
    if (cdsItemRetAcab.editing())
        item(QStringLiteral("VRTOTLANCTO"))
            .setFloat(item(unitValueColumn).asFloat() * item(quantityColumn).asFloat());
    unit.boTestaPost = true;
}

void TfrmRetProdAcab::completeItemOrigin()
{
    erpclient::DescEstoqProdCli(netEstoque, netInfoProd, medCdFilial->text(), cdsItemRetAcab,
                                {false, true, false, false, true, true, false, false, false}, {},
                                {});
}

void TfrmRetProdAcab::cdsItemRetAcabAfterPost()
{
    retProdAcabUnit().boTestaEst = true;
}

void TfrmRetProdAcab::cdsItemRetAcabBeforeDelete()
{
    // only the withdrawal's deletion removes items
    if (retProdAcabUnit().boDelete)
        throw platform::Abort{};
}

void TfrmRetProdAcab::dbgItensColExit()
{
    // addComponentItem moves the selected column while its item is in Insert state; asking for
    // Edit keeps these checks out of the explosion.
    if (cdsItemRetAcab.state() != RecordState::Edit)
        return;
    if (isCurrentItemColumn(quantityColumn)) {
        Vd_Quantidade(false);
    } else if (isCurrentItemColumn(unitValueColumn)) {
        Vd_Quantidade(false);
        const Field& unitValue = item(unitValueColumn);
        const Field& stockQuantity = item(QStringLiteral("QTLANCTOEST"));
        if (!unitValue.isNull() && !stockQuantity.isNull())
            item(QStringLiteral("VRTOTLANCTO"))
                .setFloat(unitValue.asFloat() * stockQuantity.asFloat());
    }
}

void TfrmRetProdAcab::dbgItensKeyPress(QChar& key)
{
    const bool onQuantity = isCurrentItemColumn(quantityColumn);
    if (cdsItemRetAcab.editing()) {
        if (onQuantity && erpclient::EmptyString(item(productColumn).asString())) {
            item(productColumn).focusControl();
            reportKey(QStringLiteral("Prod_Inf"));
        }
    } else if (onQuantity && cdsRetiProdAcab.editing() && !cdsItemRetAcab.isEmpty()) {
        // The first key in the quantity cell opens the item, which runs cdsItemRetAcabBeforeEdit
        // and so raises boTestaEst for a fresh stock question.
        cdsItemRetAcab.edit();
        // the item's own unit value, not the cost another item's check left behind
        item(QStringLiteral("VRTOTLANCTO"))
            .setFloat(item(quantityColumn).asFloat() * item(unitValueColumn).asFloat());
    }
    if (onQuantity && erpclient::GridText(*dbgItens, quantityColumn, false).size() > 50)
        reportKey(QStringLiteral("ValorInvalido"));
    if ((onQuantity || isCurrentItemColumn(unitValueColumn)) && !passesNumberFilter(key))
        key = QChar();
}

void TfrmRetProdAcab::dbgItensDrawColumnCell(int row, const platform::ui::GridColumn& column,
                                             platform::ui::CellDrawing& drawing)
{
    if (column.fieldName.compare(QStringLiteral("STATUS"), Qt::CaseInsensitive) != 0)
        return;
    // Reads the row being painted, which need not be the current record; item() would show the
    // current item's status on every row.
    const QVariant status =
        cdsItemRetAcab.valueAt(row, cdsItemRetAcab.fieldByName(QStringLiteral("STATUS")).index());
    // With no status yet the cell keeps its default drawing.
    if (status.isNull())
        return;
    const platform::ui::Image& image = status.toBool() ? *imgComErro : *imgSemErro;
    drawing.defaultDrawing = false;
    drawing.image = image.picture();
    // Placed 5 to the right of the cell's edge, as wide as the picture and as high as the row: a
    // cell starting at 100 shows it from 105.
    drawing.imageRect = QRect(drawing.rect.left() + 5, drawing.rect.top(), image.picture().width(),
                              drawing.rect.height());
    drawing.transparentColor = image.transparentColor;
}

void TfrmRetProdAcab::refuseLongValue(platform::ui::DBEdit& input, const QString& fieldName,
                                      const QString& key)
{
    // Runs before the pressed key is added. With 14 characters present the key still goes through;
    // with 15 the next key triggers the message.
    if (input.text().size() <= 14)
        return;
    // puts the stored value back in place of the typed text
    Field& field = header(fieldName);
    field.setFloat(field.asFloat());
    reportKey(key);
}

void TfrmRetProdAcab::dbQuantidadeKeyPress(QChar& key)
{
    // Signs and exponent letters are dropped before the length check, so pressing one never resets
    // the typed text or shows the message.
    if (QStringLiteral("+-Ee").contains(key)) {
        key = QChar();
        return;
    }
    refuseLongValue(*dbQuantidade, quantityColumn, QStringLiteral("ValorInvalido"));
    if (!passesNumberFilter(key))
        key = QChar();
}

void TfrmRetProdAcab::dbeVrUnitRetKeyPress(QChar& key)
{
    refuseLongValue(*dbeVrUnitRet, unitValueColumn, QStringLiteral("VrUni_Invalido"));
    if (!passesNumberFilter(key))
        key = QChar();
}

void TfrmRetProdAcab::clearHeaderTotalDisplay()
{
    // Blanks only the display, as the old total no longer matches what is being typed; the field
    // is recomputed on leaving the input.
    if (cdsRetiProdAcab.editing())
        dbVrTotal->setText(QString());
}

void TfrmRetProdAcab::computeHeaderTotal()
{
    // Outside an edit the stored total stays as it is. While editing, 3 at 2.50 gives 7.50, the
    // same product grbDadosExit computes when the header is left.
    if (cdsRetiProdAcab.editing())
        header(QStringLiteral("VRTOTLANCTO"))
            .setFloat(header(quantityColumn).asFloat() * header(unitValueColumn).asFloat());
}

void TfrmRetProdAcab::dbQuantidadeChange()
{
    clearHeaderTotalDisplay();
}

void TfrmRetProdAcab::dbeVrUnitRetChange()
{
    clearHeaderTotalDisplay();
}

void TfrmRetProdAcab::dbQuantidadeExit()
{
    computeHeaderTotal();
}

void TfrmRetProdAcab::dbeVrUnitRetExit()
{
    computeHeaderTotal();
}
