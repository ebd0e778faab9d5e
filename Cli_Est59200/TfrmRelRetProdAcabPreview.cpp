/*
 * Checks the inputs of the withdrawals report before it is printed and gives its queries their
 * values. The preview handler takes the inputs in turn, and the first that fails ends it, as
 * report() does not return. Setting a unit flag before calling an exit handler marks the code as
 * changed, so one whose input was never left is still looked up. The range check and the query
 * parameters both take the upper product bound from finalProductBound(), so they cannot disagree.
 */
#include "Cli_Est59200/ProductRange.h"
#include "Cli_Est59200/RelRetProdAcabUnit.h"
#include "Cli_Est59200/TfrmRelRetProdAcab.h"

using erpclient::EmptyString;
using erpclient::ExistParam;
using erpclient::ReportParamList;

void TfrmRelRetProdAcab::sbtPreviewClick()
{
    RelRetProdAcabUnit& unit = relRetProdAcabUnit();
    if (EmptyString(medCdFilial->text()))
        report(*medCdFilial, QStringLiteral("Filial_dev"));
    // a branch code typed and never left is checked now, as a product code is below
    if (EmptyString(edtNmFilial->text())) {
        unit.boCdFilial = true;
        medCdFilialExit();
    }
    if (EmptyString(medProdIni->text()))
        report(*medProdIni, QStringLiteral("ProdIni_dev"));
    Vd_Produto(*medProdIni, *edtNmProdIni, unit.boProdIni);
    if (EmptyString(medProdFin->text()))
        report(*medProdFin, QStringLiteral("ProdFin_dev"));
    Vd_Produto(*medProdFin, *edtNmProdFin, unit.boProdFin);

    // a product code never looked up is looked up now
    if (EmptyString(edtNmProdIni->text())) {
        unit.boProdIni = true;
        medProdIniExit();
    }
    if (EmptyString(edtNmProdFin->text())) {
        unit.boProdFin = true;
        medProdFinExit();
    }
    // against the bound the report uses: "03001" takes in "030010005"
    if (rangeReversed(medProdIni->text(), finalProductBound()))
        report(*medProdIni, QStringLiteral("Prod_Maior"));

    // Warehouse and location may stay empty; only a code with no name beside it is looked up.
    if (!EmptyString(medAlmox->text()) && EmptyString(edtNmAlmox->text())) {
        unit.boAlmox = true;
        medAlmoxExit();
    }
    if (!EmptyString(medLocalizacao->text()) && EmptyString(edtNmLocalizacao->text())) {
        unit.boLocal = true;
        medLocalizacaoExit();
    }
    Vd_DataIniFin();
    Vd_Datas(*depDtRetIni, true);
    Vd_Datas(*depDtRetFin, true);
    // The list of types matters only while the list option is chosen.
    if (rdbListaReti->checked() && EmptyString(unit.stListaTipoReti))
        report(*rdbListaReti, QStringLiteral("TipoReti_dev"));
    // Comes last, so the base handler runs only once every check above has returned.
    TfrmDadosGerRel::sbtPreviewClick();
}

void TfrmRelRetProdAcab::rpddPadraoBeforeGetQueryParams(ReportParamList& params)
{
    const RelRetProdAcabUnit& unit = relRetProdAcabUnit();
    const std::pair<const char*, QString> texts[] = {
        {"P_CDFILIAL", medCdFilial->text()},     {"P_CDPRODINI", medProdIni->text()},
        {"P_CDPRODFIN", finalProductBound()},    {"P_CDALMOX", medAlmox->text()},
        {"P_CDLOCESTQ", medLocalizacao->text()}, {"P_CDTIPORETI", unit.stListaTipoReti},
    };
    // A parameter the report does not declare is skipped, not an error.
    for (const auto& [name, value] : texts)
        if (ExistParam(params, QLatin1String(name)))
            params.ParamByName(QLatin1String(name)).setAsString(value);
    const std::pair<const char*, erpclient::TDateEditPlus*> dates[] = {
        {"P_DTINICIAL", depDtRetIni},
        {"P_DTFINAL", depDtRetFin},
    };
    // The final date also arrives as the start of its day, not its end.
    for (const auto& [name, input] : dates)
        if (ExistParam(params, QLatin1String(name)))
            params.ParamByName(QLatin1String(name)).setAsDateTime(input->GetDate().startOfDay());
}

QString TfrmRelRetProdAcab::finalProductBound() const
{
    const RelRetProdAcabUnit& unit = relRetProdAcabUnit();
    return filledFinalBound(medProdFin->text(), unit.dbpPictProd.TamAcNivel(unit.stIdTotaNive));
}
