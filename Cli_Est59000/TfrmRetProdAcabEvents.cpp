#include "Cli_Est59000/TfrmRetProdAcab.h"

// What happens when the clerk acts on a control: every handler of the screen is bound here,
// in the order of the controls. The base screen binds its own commands, the page control and
// dtsPadrao to the overrides declared in the header: sbtIncluir, sbtAlterar, sbtExcluir,
// sbtConfirmar, sbtCancelar, sbtProcurar and sbtVerificar (button and menu) to their ...Click,
// pgcPadrao's change to pgcPadraoChange, dtsPadrao's state change to dtsPadraoStateChange,
// creation and closing to FormCreate and FormClose. The key hook OnMessage is installed on
// activation, as it belongs to whichever screen is active.
void TfrmRetProdAcab::bindEvents()
{
    onActivate = [this] { FormActivate(); };

    netRetProdAcab.OnBeforeConnect = [this](auto& c) { netRetProdAcabBeforeConnect(c); };
    netEstoque.OnBeforeConnect = [this](auto& c) { netEstoqueBeforeConnect(c); };
    netInfoProd.OnBeforeConnect = [this](auto& c) { netInfoProdBeforeConnect(c); };

    // --- branch panel
    panFiltro->onEnter = [this] { panFiltroEnter(); };
    panFiltro->onExit = [this] { panFiltroExit(); };
    medCdFilial->onChange = [this] { medCdFilialChange(); };
    btpFilial->OnBeforePesq = [this] { btpFilialBeforePesq(); };
    btpFilial->OnAfterPesq = [this] { btpFilialAfterPesq(); };

    // --- list of withdrawals
    cdsRetiProdAcab.afterScroll = [this](auto&) { cdsRetiProdAcabAfterScroll(); };
    cdsRetiProdAcab.beforeEdit = [this](auto&) { cdsRetiProdAcabBeforeEdit(); };
    cdsRetiProdAcab.beforePost = [this](auto&) { cdsRetiProdAcabBeforePost(); };
    cdsRetiProdAcab.beforeDelete = [this](auto&) { cdsRetiProdAcabBeforeDelete(); };

    // --- header: date, finished product, warehouse, location, type, lot
    dbdDtMoviEstq->onExit = [this] { dbdDtMoviEstqExit(); };
    dbeProdAcab->onExit = [this] { dbeProdAcabExit(); };
    dbeProdAcab->onChange = [this] { dbeProdAcabChange(); };
    btnProdAcab->OnBeforePesq = [this] { btnProdAcabBeforePesq(); };
    btnProdAcab->OnAfterPesq = [this] { btnProdAcabAfterPesq(); };
    dbeCdAlmox->onExit = [this] { dbeCdAlmoxExit(); };
    dbeCdAlmox->onChange = [this] { dbeCdAlmoxChange(); };
    btpAlmox->OnBeforePesq = [this] { btpAlmoxBeforePesq(); };
    btpAlmox->OnAfterPesq = [this] { btpAlmoxAfterPesq(); };
    dbeCdLocal->onExit = [this] { dbeCdLocalExit(); };
    btpLocal->OnBeforePesq = [this] { btpLocalBeforePesq(); };
    btpLocal->OnAfterPesq = [this] { btpLocalAfterPesq(); };
    medCdTipoReti->onExit = [this] { medCdTipoRetiExit(); };
    medCdTipoReti->onChange = [this] { medCdTipoRetiChange(); };
    medCdTipoReti->onKeyPress = [this](auto&, QChar& key) { medCdTipoRetiKeyPress(key); };
    btpTipoReti->OnBeforePesq = [this] { btpTipoRetiBeforePesq(); };
    btpTipoReti->OnAfterPesq = [this] { btpTipoRetiAfterPesq(); };
    btnLote->OnBeforePesq = [this] { btnLoteBeforePesq(); };
    btnLote->OnAfterPesq = [this] { btnLoteAfterPesq(); };
    dbQuantidade->onKeyPress = [this](auto&, QChar& key) { dbQuantidadeKeyPress(key); };
    dbQuantidade->onChange = [this] { dbQuantidadeChange(); };
    dbQuantidade->onExit = [this] { dbQuantidadeExit(); };
    dbeVrUnitRet->onKeyPress = [this](auto&, QChar& key) { dbeVrUnitRetKeyPress(key); };
    dbeVrUnitRet->onChange = [this] { dbeVrUnitRetChange(); };
    dbeVrUnitRet->onExit = [this] { dbeVrUnitRetExit(); };
    // leaving the whole header: its final checks and the explosion
    grbDados->onExit = [this] { grbDadosExit(); };

    // --- finished-product posting line
    cdsItemAcabado.afterInsert = [this](auto&) { cdsItemAcabadoAfterInsert(); };
    cdsItemAcabado.beforeEdit = [this](auto&) { cdsItemAcabadoBeforeEdit(); };
    cdsItemAcabado.beforePost = [this](auto&) { cdsItemAcabadoBeforePost(); };

    // --- component items
    cdsItemRetAcab.beforeInsert = [this](auto&) { cdsItemRetAcabBeforeInsert(); };
    cdsItemRetAcab.afterInsert = [this](auto&) { cdsItemRetAcabAfterInsert(); };
    cdsItemRetAcab.beforeEdit = [this](auto&) { cdsItemRetAcabBeforeEdit(); };
    cdsItemRetAcab.beforePost = [this](auto&) { cdsItemRetAcabBeforePost(); };
    cdsItemRetAcab.afterPost = [this](auto&) { cdsItemRetAcabAfterPost(); };
    cdsItemRetAcab.beforeDelete = [this](auto&) { cdsItemRetAcabBeforeDelete(); };
    cdsItemRetAcab.onCalcFields = [this](auto& items) { cdsItemRetAcabCalcFields(items); };
    dbgItens->onColExit = [this] { dbgItensColExit(); };
    dbgItens->onKeyPress = [this](auto&, QChar& key) { dbgItensKeyPress(key); };
    dbgItens->onDrawColumnCell = [this](int row, const auto& column, auto& drawing) {
        dbgItensDrawColumnCell(row, column, drawing);
    };

    // --- commands of this screen
    sbtFiltro->onClick = [this] { sbtFiltroClick(); };
    mnuFiltrar->onClick = [this] { sbtFiltroClick(); };
    sbtImprimir->onClick = [this] { sbtImprimirClick(); };
    mnuImprimir->onClick = [this] { sbtImprimirClick(); };
    sbtVisualizaErros->onClick = [this] { sbtVisualizaErrosClick(); };
    mnuVisualizaErros->onClick = [this] { mnuVisualizaErrosClick(); };
    mnuErrosLanc->onClick = [this] { mnuErrosLancClick(); };
    mnuErrosItem->onClick = [this] { mnuErrosItemClick(); };
}
