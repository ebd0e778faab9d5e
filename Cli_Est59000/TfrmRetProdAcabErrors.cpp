/*
 * Answers questions about the error rows in cdsErros and opens the view that shows them. The
 * Resultado-style tests hand the set to shared helpers, which decide whether an answer blocks,
 * concerns the withdrawal or names an item. Opening the popup reruns those tests for the current
 * item row, and its two commands pass "L" or "I" to CriaVisualizaErros.
 */
#include "Cli_Est59000/ErrorRecords.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "Cli_Est59300/TfrmVisualErros.h"

namespace {

// The popup opens just below the button, which is this tall.
constexpr int viewErrorsButtonHeight = 21;

QString itemText(platform::data::RecordSet& items, const char* name)
{
    return items.fieldByName(QString::fromLatin1(name)).asString();
}

} // namespace

void TfrmRetProdAcab::declareErrorMenu()
{
    pmnErros = add<platform::ui::PopupMenu>(QStringLiteral("pmnErros"));
    mnuErrosLanc = pmnErros->add<platform::ui::MenuItem>(QStringLiteral("mnuErrosLanc"));
    mnuErrosLanc->setCaption(QStringLiteral("Erros no Lançamento"));
    mnuErrosItem = pmnErros->add<platform::ui::MenuItem>(QStringLiteral("mnuErrosItem"));
    mnuErrosItem->setCaption(QStringLiteral("Erros no Item"));
    mnuErrosItem->setEnabled(false);
}

bool TfrmRetProdAcab::RetornouErro()
{
    return answerBlocks(cdsErros);
}

bool TfrmRetProdAcab::ResultErroLanc()
{
    return concernsWithdrawal(cdsErros);
}

bool TfrmRetProdAcab::ResultErroItem(const QString& text)
{
    return namesObject(cdsErros, text);
}

bool TfrmRetProdAcab::currentItemHasErrors()
{
    // Without a current row there is no code or name to read, so an absent or empty item set
    // counts as free of errors.
    if (!cdsItemRetAcab.active() || cdsItemRetAcab.isEmpty())
        return false;
    return namesItem(cdsErros, itemText(cdsItemRetAcab, "CDARVPROD"),
                     itemText(cdsItemRetAcab, "NMPRODUTO"));
}

void TfrmRetProdAcab::enableErrorViewing()
{
    setViewErrorsEnabled(true);
}

void TfrmRetProdAcab::cdsItemRetAcabCalcFields(platform::data::RecordSet& items)
{
    // Reads from the record set handed in, so the flag belongs to the row being calculated.
    items.fieldByName(QStringLiteral("STATUS"))
        .setBoolean(
            namesItem(cdsErros, itemText(items, "CDARVPROD"), itemText(items, "NMPRODUTO")));
}

void TfrmRetProdAcab::sbtVisualizaErrosClick()
{
    // the menu command comes here too, so it is as inert as the button
    if (!sbtVisualizaErros->enabled())
        return;
    // Both entries are set at each opening, because the errors and the current item may have
    // changed since the last one.
    mnuErrosLanc->setEnabled(ResultErroLanc());
    mnuErrosItem->setEnabled(currentItemHasErrors());
    // a form point: the backend maps it to the screen
    values.ptMenuErros = sbtVisualizaErros->mapToForm(QPoint(0, 0));
    // With the button's corner at (300, 40) the menu opens at (300, 61).
    pmnErros->popup(values.ptMenuErros + QPoint(0, viewErrorsButtonHeight));
}

void TfrmRetProdAcab::mnuVisualizaErrosClick()
{
    sbtVisualizaErrosClick();
}

void TfrmRetProdAcab::mnuErrosLancClick()
{
    CriaVisualizaErros(QStringLiteral("L"), QString());
}

void TfrmRetProdAcab::mnuErrosItemClick()
{
    CriaVisualizaErros(QStringLiteral("I"), itemText(cdsItemRetAcab, "CDARVPROD"));
}
