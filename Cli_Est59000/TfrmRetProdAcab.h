#pragma once

#include "collaborators/SharedClientLibrary.h"
#include "platform/data/RecordSet.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Image.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PopupMenu.h"

#include <QPoint>
#include <optional>

/// The entry screen "Retirada para Produto Acabado" (EST59000): branch panel, list of
/// withdrawals on the browse page, one withdrawal with its component items on the form page.
///
/// Member definitions are split by concern: TfrmRetProdAcab.cpp (creation, activation,
/// closing, connections), TfrmRetProdAcabLayout.cpp (controls), TfrmRetProdAcabDataSets.cpp
/// (record sets), TfrmRetProdAcabLookups.cpp (queries and lookup buttons),
/// TfrmRetProdAcabMessages.cpp, TfrmRetProdAcabBranch.cpp (branch panel),
/// TfrmRetProdAcabKeyboard.cpp (message hook), TfrmRetProdAcabModes.cpp (commands and the
/// enabling rule), TfrmRetProdAcabBrowse.cpp (list, refresh, items of the form page),
/// TfrmRetProdAcabHeaderChecks.cpp (checks of the header inputs), TfrmRetProdAcabErrors.cpp
/// (error markers of the server's answer and the view-errors command).
class TfrmRetProdAcab : public erpclient::TfrmPadrao {
public:
    explicit TfrmRetProdAcab(platform::ui::Application& application);
    ~TfrmRetProdAcab() override;

    // --- record sets ---------------------------------------------------------------------
    platform::data::RecordSet cdsRetiProdAcab{QStringLiteral("cdsRetiProdAcab")};
    platform::data::RecordSet cdsItemRetAcab{QStringLiteral("cdsItemRetAcab")};
    platform::data::RecordSet cdsItemAcabado{QStringLiteral("cdsItemAcabado")};
    platform::data::RecordSet cdsProdAcabado{QStringLiteral("cdsProdAcabado")};
    platform::data::RecordSet cdslote{QStringLiteral("cdslote")};
    platform::data::RecordSet cdsParamFilial{QStringLiteral("cdsParamFilial")};
    platform::data::RecordSet cdsParamEstoque{QStringLiteral("cdsParamEstoque")};
    platform::data::RecordSet cdsPosEstdia{QStringLiteral("cdsPosEstdia")};
    platform::data::RecordSet cdsItemCompos{QStringLiteral("cdsItemCompos")};
    platform::data::RecordSet cdsTipoReti{QStringLiteral("cdsTipoReti")};
    /// Error records of the last server answer; its fields are those of the packet loaded.
    platform::data::RecordSet cdsErros{QStringLiteral("cdsErros")};

    // --- SQL lookups -----------------------------------------------------------------------
    erpclient::TADOIBQuery qryFilial{QStringLiteral("qryFilial")};
    erpclient::TADOIBQuery qryAlmoxarifado{QStringLiteral("qryAlmoxarifado")};
    erpclient::TADOIBQuery qryLocalizacao{QStringLiteral("qryLocalizacao")};
    erpclient::TADOIBQuery qryProduto{QStringLiteral("qryProduto")};

    // --- data sources (dtsPadrao is the base screen's, over cdsRetiProdAcab) ----------------
    platform::data::DataSource dtsItemRetAcab{QStringLiteral("dtsItemRetAcab"), &cdsItemRetAcab};
    platform::data::DataSource dtsItemAcabado{QStringLiteral("dtsItemAcabado"), &cdsItemAcabado};
    platform::data::DataSource dtsProdAcabado{QStringLiteral("dtsProdAcabado"), &cdsProdAcabado};
    platform::data::DataSource dtsLote{QStringLiteral("dtsLote"), &cdslote};
    platform::data::DataSource dtsTipoReti{QStringLiteral("dtsTipoReti"), &cdsTipoReti};
    platform::data::DataSource dtsfilial{QStringLiteral("dtsfilial"), &qryFilial.recordSet()};
    platform::data::DataSource dtsAlmoxarifado{QStringLiteral("dtsAlmoxarifado"),
                                               &qryAlmoxarifado.recordSet()};
    platform::data::DataSource dtsLocalizacao{QStringLiteral("dtsLocalizacao"),
                                              &qryLocalizacao.recordSet()};

    // --- server connections --------------------------------------------------------------
    erpclient::TNetConnection netRetProdAcab;
    erpclient::TNetConnection netEstoque;
    erpclient::TNetConnection netInfoProd;

    // --- branch panel --------------------------------------------------------------------
    platform::ui::Panel* panFiltro;
    platform::ui::Label* lblFilial;
    platform::ui::MaskEdit* medCdFilial;
    erpclient::TBtnPesquisa* btpFilial;
    platform::ui::Edit* edtNmFilial;

    // --- form page -----------------------------------------------------------------------
    platform::ui::GroupBox* grbDados;
    platform::ui::Label *lblDtReti, *lblProdAcab, *lblAlmox, *lblLocal, *lblTipoReti, *lblNrLote,
        *lblSubLote, *lblQuantidade, *lblVrUnitRet, *lblVrTotal;
    erpclient::TDBDateEditPlus* dbdDtMoviEstq;
    platform::ui::DBEdit *dbeProdAcab, *dbeNmProdAcab, *dbeCdAlmox, *dbeDsAlmox, *dbeCdLocal,
        *dbeDsLocal, *dbeNrLote, *dbeSubLote, *dbQuantidade, *dbeVrUnitRet, *dbVrTotal;
    platform::ui::MaskEdit* medCdTipoReti;
    platform::ui::Edit* edtNmTipoReti;
    erpclient::TBtnPesquisa *btnProdAcab, *btpAlmox, *btpLocal, *btpTipoReti, *btnLote;
    platform::ui::GroupBox* grbItens;
    platform::ui::DBGrid* dbgItens;
    /// Hidden holders of the status column's pictures.
    platform::ui::Image *imgComErro, *imgSemErro;
    /// Under the pages: the name of the current withdrawal's product.
    platform::ui::Panel* panNavegador;
    platform::ui::DBEdit* dbeNmProdNavegador;

    // --- commands of this screen (beside the base screen's) ---------------------------------
    erpclient::TButtonFlat *sbtFiltro, *sbtVisualizaErros;
    platform::ui::MenuItem *mnuFiltrar, *mnuVisualizaErros;

    // --- handlers ------------------------------------------------------------------------
    void FormCreate() override;
    void FormActivate();
    void FormClose(platform::ui::CloseAction& action) override;
    void OnMessage(platform::ui::KeyMessage& message, bool& handled);
    void panFiltroEnter();
    void panFiltroExit();
    void Vd_Filial(bool final);
    void btpFilialBeforePesq();
    void btpFilialAfterPesq();
    void medCdFilialChange();
    void netRetProdAcabBeforeConnect(erpclient::TNetConnection& connection);
    void netEstoqueBeforeConnect(erpclient::TNetConnection& connection);
    void netInfoProdBeforeConnect(erpclient::TNetConnection& connection);

    void dtsPadraoStateChange() override;
    void pgcPadraoChange() override;
    void sbtIncluirClick() override;
    void sbtAlterarClick() override;
    void sbtCancelarClick() override;
    void sbtProcurarClick() override;
    /// Refresh: asks the server for the list again with the filter dialog's entries and goes
    /// back to the withdrawal that was current.
    void sbtVerificarClick() override;
    void sbtFiltroClick();
    void sbtImprimirClick();
    void cdsRetiProdAcabAfterScroll();
    void cdsRetiProdAcabBeforeEdit();
    void cdsRetiProdAcabBeforePost();
    void cdsRetiProdAcabBeforeDelete();
    /// Checks the withdrawal date (final: also a blank date is refused).
    void Vd_DtLancamento(bool final);
    /// Checks the withdrawal type in medCdTipoReti and shows its name.
    void Vd_TipoReti(bool final);

    // --- items and the explosion (TfrmRetProdAcabItems.cpp, TfrmRetProdAcabExplosion.cpp) -----
    /// Final header checks, then the items from the composition (a new withdrawal) or
    /// rescaled to a changed quantity (an altered one).
    void grbDadosExit();
    /// Checks the current item's quantity, its stock and prices it (final: blank is refused).
    void Vd_Quantidade(bool final);
    void cdsItemRetAcabBeforeInsert();
    void cdsItemRetAcabAfterInsert();
    void cdsItemRetAcabBeforeEdit();
    void cdsItemRetAcabBeforePost();
    void cdsItemRetAcabAfterPost();
    void cdsItemRetAcabBeforeDelete();
    void dbgItensColExit();
    void dbgItensKeyPress(QChar& key);
    void dbgItensDrawColumnCell(int row, const platform::ui::GridColumn& column,
                                platform::ui::CellDrawing& drawing);
    void dbQuantidadeKeyPress(QChar& key);
    void dbQuantidadeChange();
    void dbQuantidadeExit();
    void dbeVrUnitRetKeyPress(QChar& key);
    void dbeVrUnitRetChange();
    void dbeVrUnitRetExit();

    /// Enables the commands, pages and input groups for the state of the data source.
    void ControlaBotoes(platform::data::DataSource& source);
    /// Alter and delete only for a withdrawal inside the permitted date window.
    void applyDateWindowToAlterDelete();
    /// True when the current withdrawal's date lies in the branch's permitted date window.
    bool currentDateInWindow();

    // --- error markers of the last server answer (TfrmRetProdAcabErrors.cpp) --------------
    /// Opened by the view-errors command only, below its button.
    platform::ui::PopupMenu* pmnErros;
    platform::ui::MenuItem *mnuErrosLanc, *mnuErrosItem;
    /// cdsErros blocks the operation; platform::Error for an answer without error codes.
    bool RetornouErro();
    /// cdsErros holds a stock error of the withdrawal as a whole.
    bool ResultErroLanc();
    /// cdsErros names the object given as text (an item's code, or code, two blanks, name).
    bool ResultErroItem(const QString& text);
    /// The item flag of the current item: cdsErros names it by code or by code and name.
    bool currentItemHasErrors();
    /// Last step of every blocking answer: the view-errors commands open the viewer on it,
    /// also on the form page, where the enabling rule has just disabled them.
    void enableErrorViewing();
    void cdsItemRetAcabCalcFields(platform::data::RecordSet& items);
    void sbtVisualizaErrosClick();
    void mnuVisualizaErrosClick();
    void mnuErrosLancClick();
    void mnuErrosItemClick();

    // --- confirmation and deletion (TfrmRetProdAcabPosting.cpp, TfrmRetProdAcabDeletion.cpp) --
    /// Checks and completes the withdrawal, sends it to the server and acts on the answer.
    void sbtConfirmarClick() override;
    /// Removes the current withdrawal through the server, which reverses its postings.
    void sbtExcluirClick() override;
    /// Checks the header's warehouse (final: also a blank one is refused).
    void Vd_Almoxarife(bool final);
    /// Checks the header's storage location (final: also a blank one is refused).
    void Vd_Localizacao(bool final);

    // --- private values ------------------------------------------------------------------
    QDateTime dtFiltroIni, dtFiltroFim; ///< invalid = the date 0
    QString stTodasDatas;
    QString stSegmento;
    bool boVerificaItem = false;
    QPoint ptMenuErros;

private:
    void declareDataSets();
    void declareQueries();
    void declareMessages();
    void declareBranchPanel();
    void declareBrowsePage();
    void declareFormPage();
    void declareHeaderGroup();
    void declareItemGroup();
    void declareLookupButtons();
    void declareScreenCommands();
    void bindListHandlers();
    void declareErrorMenu();
    void bindErrorEvents();
    void bindItemEvents();

    /// Runs qryFilial for one branch (all = false) or for every branch.
    void openBranchQuery(const QString& code, bool all);
    void adaptHeaderToBranch();
    void useSessionServer(erpclient::TNetConnection& connection);
    bool isFloatInput(const platform::ui::Control* control) const;
    void walkToNextContainer(bool forward);

    void setFilterEnabled(bool enabled);
    void setViewErrorsEnabled(bool enabled);
    bool branchCodeHasFocus() const;
    void startFinishedProductLine();
    /// Loads the items and the finished-product line of the current withdrawal, unless they
    /// are those already shown or a new item is being typed.
    void loadItemsOfCurrentWithdrawal();
    void showWithdrawalType();

    platform::data::Field& item(const QString& name);
    platform::data::Field& header(const QString& name);
    /// Shows the key's text as an error and abandons.
    void reportKey(const QString& key);
    bool branchFlagIs(const QString& flag, const QString& value);
    /// The branch's cost type as the stock routines take it.
    int costType();
    /// The current item's stock position on the withdrawal's date, into cdsPosEstdia.
    void readStockPosition();
    void priceItemFromPosition();
    void applyStockRule();
    bool isCurrentItemColumn(const QString& fieldName) const;
    void completeItemOrigin();
    void refuseLongValue(platform::ui::DBEdit& input, const QString& fieldName, const QString& key);
    void clearHeaderTotalDisplay();
    void computeHeaderTotal();
    void loadComposition();
    void explodeComposition();
    void addComponentItem();
    void rescaleItems();

    /// Stand-ins of the header checks still to come (TfrmRetProdAcabHeaderStandIns.cpp).
    void bindHeaderStandIns();
    void standInProductCheck();

    void checkBeforeConfirming();
    void showItemsForExplosion();
    void refuseComponentsWithoutStockControl();
    /// The item pass: dates, origins, quantities and prices; answers the items' value total.
    double completeItems();
    void completeItem();
    double finishedProductFactor();
    void valueFinishedProductLine(double componentsTotal);
    void completeHeaderForPosting();
    /// The change packet of a record set, or null without pending changes.
    static QVariant pendingChanges(const platform::data::RecordSet& rows);
    /// One call of ConfirmaProdAcab for the withdrawal being confirmed; its answer loaded.
    void sendConfirmation(bool forced);
    /// Loads an answer of ConfirmaProdAcab into cdsErros and stNrRetirada.
    void loadPostingAnswer(const QVariant& answer);
    void acceptConfirmation();
    void handleRefusedConfirmation(bool mayForce);
    void refuseOnComponentOrProductErrors();
    bool hasErrorCode(const QString& code);
    /// The forced call is asked for only where it can pass: irregular stock alone.
    bool mayForceIrregularStock();
    void showErrorKey(const QString& key);
    void mergePostedChanges();
    void sendDeletion(const QVariant& headerChanges, const QVariant& lineChanges,
                      const QVariant& itemChanges, QDateTime& date, bool forced);
    void removeCurrentWithdrawal(QVariant& lineChanges, QVariant& itemChanges);
    /// Shows what refused the deletion; true when the clerk has it forced.
    bool handleRefusedDeletion(bool mayForce);
    /// After a refused deletion: the withdrawal back in the list with its lines, nothing pending.
    void restoreRefusedDeletion(const QString& withdrawal);
    /// The list request of the refresh; its answer through CheckResultServ.
    platform::data::DataPacket requestWithdrawalList();

    /// Key of the confirmation whose answer never came: a retry must not post it twice.
    QString confirmationKey_;

    /// What the items were last built or rescaled from.
    struct ExplosionBasis {
        QString withdrawal;
        QString product;
        QVariant quantity;
        QDateTime date;
        bool operator==(const ExplosionBasis&) const = default;
    };
    ExplosionBasis currentExplosionBasis();
    /// True when the items were built from the header as it stands.
    bool itemsFollowHeader();
    std::optional<ExplosionBasis> lastExplosion_;

    /// True while the branch panel's exit runs: the branch code still holds the focus then,
    /// but is losing it.
    bool leavingBranchPanel_ = false;
};

/// Creates the entry screen once, as a child of the host application, and shows it.
void CriaRetiProdAcab();
