/*
 * Runs the branch filter: entering the panel closes the withdrawal sets, leaving it loads the
 * branch's parameters, checks the code and fits the header inputs to what the branch uses. The
 * parameters must be loaded before Vd_Filial and adaptHeaderToBranch, since both read
 * cdsParamFilial. The check and the lookup share qryFilial, which holds one branch or all of them
 * depending on the last openBranchQuery.
 */
#include "Cli_Est59000/FiltroRetProd.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "collaborators/ColumnNames.h"
#include "collaborators/RdmRetProdAcab.h"
#include "collaborators/ServerAnswer.h"

using erpclient::Ajusta;
using erpclient::EmptyString;
using erpclient::MensErro;
using erpclient::session;
using platform::ui::Color;

namespace {
constexpr int branchCodeWidth = 4;
}

void TfrmRetProdAcab::panFiltroEnter()
{
    setPageEnabled(tshFolhaDados, true);
    setPageEnabled(tshFormulario, false);
    pgcPadrao->SetActivePage(tshFolhaDados);
    cdsRetiProdAcab.close();
    cdsItemRetAcab.close();
    cdsItemAcabado.close();
    ControlaBotoes(dtsItemRetAcab);
    pgcPadrao->setEnabled(true);
    // Set again after ControlaBotoes, so that the panel is entered with the list page on and the
    // form page off, whatever that rule does to the pages.
    setPageEnabled(tshFolhaDados, true);
    setPageEnabled(tshFormulario, false);
}

void TfrmRetProdAcab::panFiltroExit()
{
    medCdFilial->setText(Ajusta(medCdFilial->text(), branchCodeWidth));
    const QVariant parameters =
        collaborators::RdmRetProdAcab::GetParamFilial(netRetProdAcab, medCdFilial->text());
    cdsParamFilial.setData(collaborators::packetAt(parameters, 0));
    cdsParamEstoque.setData(collaborators::packetAt(parameters, 1));

    // Set before the check and cleared only after it, so an exception from Vd_Filial leaves the
    // branch marked as refused.
    branchRefused_ = true;
    try {
        Vd_Filial(true);
    } catch (...) {
        // a bound branch's refusal is final: its commands must say so
        ControlaBotoes(dtsPadrao);
        throw;
    }
    branchRefused_ = false;

    // CriaFiltroRetProd stands first so that it runs whatever ModuFili says.
    const bool backToBranchCode = !CriaFiltroRetProd() && !session().ModuFili;
    if (backToBranchCode)
        medCdFilial->setFocus();
    adaptHeaderToBranch();
    setPageEnabled(tshFormulario, cdsRetiProdAcab.active() && !cdsRetiProdAcab.isEmpty());
    ControlaBotoes(dtsPadrao);
}

void TfrmRetProdAcab::Vd_Filial(bool final)
{
    try {
        // While final is false, an empty code passes without a message.
        if (EmptyString(medCdFilial->text())) {
            if (final)
                MensErro(msgPadrao.Msg(QStringLiteral("Filial_inf")), true);
            return;
        }
        medCdFilial->setText(Ajusta(medCdFilial->text(), branchCodeWidth));
        const QString code = medCdFilial->text();
        openBranchQuery(code, false);
        if (qryFilial.IsEmpty())
            MensErro(msgPadrao.Msg(QStringLiteral("Filial_cad")), true);
        erpclient::ValidaFilial(code, true);
        edtNmFilial->setText(qryFilial.FieldByName(column::NMFILIAL).asString());
        if (cdsParamFilial.fieldByName(column::IDCTRLESTQ).asString() == QLatin1String("N"))
            MensErro(msgPadrao.Msg(QStringLiteral("Filial_NEst")), true);
    } catch (...) {
        if (medCdFilial->canFocus())
            medCdFilial->setFocus();
        throw;
    }
}

void TfrmRetProdAcab::openBranchQuery(const QString& code, bool all)
{
    // Reopened so that the new parameters take effect: a code with an empty P_TCDFILIAL asks for
    // that branch, "T" with no code for all of them.
    qryFilial.Close();
    qryFilial.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(code);
    qryFilial.ParamByName(QStringLiteral("P_TCDFILIAL"))
        .setAsString(all ? QStringLiteral("T") : QString());
    qryFilial.Open();
}

void TfrmRetProdAcab::adaptHeaderToBranch()
{
    // Only "S" counts as used: "N" or an empty flag disables the inputs and gives them the BtnFace
    // colour.
    auto uses = [this](QLatin1StringView flag) {
        return cdsParamFilial.fieldByName(flag).asString() == QLatin1String("S");
    };
    auto colourFor = [](bool used) { return used ? Color::InfoBk : Color::BtnFace; };

    const bool warehouses = uses(column::IDUTILALMOX);
    dbeCdAlmox->setEnabled(warehouses);
    btpAlmox->setEnabled(warehouses);
    dbeCdAlmox->setColor(colourFor(warehouses));

    const bool locations = uses(column::IDUTILLCESTQ);
    dbeCdLocal->setEnabled(locations);
    btpLocal->setEnabled(locations);
    dbeCdLocal->setColor(colourFor(locations));

    const bool lots = uses(column::IDUTILLOTE);
    dbeNrLote->setEnabled(lots);
    btnLote->setEnabled(lots);
    dbeSubLote->setEnabled(lots);
    dbeNrLote->setColor(colourFor(lots));
    dbeSubLote->setColor(colourFor(lots));
}

void TfrmRetProdAcab::btpFilialBeforePesq()
{
    openBranchQuery(QString(), true);
}

void TfrmRetProdAcab::btpFilialAfterPesq()
{
    // Code before name: a change of the code's text runs medCdFilialChange, which would blank a
    // name already set.
    medCdFilial->setText(qryFilial.FieldByName(column::CDFILIAL).asString());
    edtNmFilial->setText(qryFilial.FieldByName(column::NMFILIAL).asString());
}

void TfrmRetProdAcab::medCdFilialChange()
{
    edtNmFilial->setText(QString());
}
