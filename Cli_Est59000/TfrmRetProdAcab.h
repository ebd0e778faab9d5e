#pragma once

#include "Cli_Est59000/CommandStates.h"
#include "Cli_Est59000/RetProdAcabValues.h"
#include "Cli_Est59100/WithdrawalListOwner.h"
#include "Cli_Est59200/ReportSource.h"
#include "collaborators/SharedClientLibrary.h"
#include "platform/data/RecordSet.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Image.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PopupMenu.h"
#include "stockrules/WithdrawalDate.h"

#include <QPoint>
#include <optional>

/// The entry screen "Retirada para Produto Acabado" (EST59000): branch panel, list of
/// withdrawals on the browse page, one withdrawal with its component items on the form page.
///
/// What happens when the clerk acts on a control: bindEvents (TfrmRetProdAcabEvents.cpp) binds
/// every handler, in the order of the controls; the handler it names does the work.
///
/// Member definitions are split by concern: TfrmRetProdAcab.cpp (creation, activation,
/// closing, connections), TfrmRetProdAcabLayout.cpp (controls), TfrmRetProdAcabDataSets.cpp
/// (record sets), TfrmRetProdAcabLookups.cpp (queries and lookup buttons),
/// TfrmRetProdAcabMessages.cpp, TfrmRetProdAcabBranch.cpp (branch panel),
/// TfrmRetProdAcabKeyboard.cpp (message hook), TfrmRetProdAcabModes.cpp (commands and the
/// enabling rule, itself a plain function in CommandStates.cpp), TfrmRetProdAcabBrowse.cpp
/// (list, refresh, items of the form page), TfrmRetProdAcabHeader.cpp (date, finished
/// product and type: their checks and lookups), TfrmRetProdAcabStockPlace.cpp (warehouse,
/// location and lot, and the rules of the finished-product posting line). Handlers of the items
/// (dbgItens, cdsItemRetAcab) go in TfrmRetProdAcabItems.cpp and TfrmRetProdAcabExplosion.cpp,
/// of confirmation and deletion in TfrmRetProdAcabPosting.cpp, of the error markers in
/// TfrmRetProdAcabErrors.cpp. The screen's own values are in RetProdAcabValues, the unit's in
/// RetProdAcabUnit.
class TfrmRetProdAcab : public erpclient::TfrmPadrao,
                        private WithdrawalListOwner,
                        private ReportSource {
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
    // header inputs (TfrmRetProdAcabHeader.cpp, TfrmRetProdAcabStockPlace.cpp)
    void dbdDtMoviEstqExit();
    /// Checks the withdrawal date against the branch's rules (final: also a blank date is
    /// refused, and the rules run again only while the date has the focus).
    void Vd_DtLancamento(bool final);
    void dbeProdAcabExit();
    void dbeProdAcabChange();
    /// Checks a new withdrawal's finished product at the server and takes it into the header
    /// and the posting line.
    void Vd_ProdAcabado(bool final);
    void btnProdAcabBeforePesq();
    void btnProdAcabAfterPesq();
    void dbeCdAlmoxExit();
    void dbeCdAlmoxChange();
    /// Checks the warehouse of the branch and the operator's right to it.
    void Vd_Almoxarife(bool final);
    void btpAlmoxBeforePesq();
    void btpAlmoxAfterPesq();
    void dbeCdLocalExit();
    /// Checks the location of the warehouse and the operator's right to it.
    void Vd_Localizacao(bool final);
    void btpLocalBeforePesq();
    void btpLocalAfterPesq();
    void medCdTipoRetiExit();
    void medCdTipoRetiChange();
    void medCdTipoRetiKeyPress(QChar& key);
    /// Checks the withdrawal type in medCdTipoReti and shows its name.
    void Vd_TipoReti(bool final);
    void btpTipoRetiBeforePesq();
    void btpTipoRetiAfterPesq();
    void cdsItemAcabadoAfterInsert();
    void cdsItemAcabadoBeforeEdit();
    void cdsItemAcabadoBeforePost();
    void btnLoteBeforePesq();
    void btnLoteAfterPesq();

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

    RetProdAcabValues values;

private:
    // --- what the filter and report dialogs need of the screen
    QString branchCode() const override;
    bool branchChoosable() const override;
    QString branchSegment() override;
    erpclient::TNetConnection& listConnection() override;
    platform::data::RecordSet& withdrawalList() override;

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
    void declareErrorMenu();
    /// Binds every handler of the screen to its control's event, in one place.
    void bindEvents();

    /// Runs qryFilial for one branch (all = false) or for every branch.
    void openBranchQuery(const QString& code, bool all);
    void adaptHeaderToBranch();
    void useSessionServer(erpclient::TNetConnection& connection);
    bool isFloatInput(const platform::ui::Control* control) const;
    void walkToNextContainer(bool forward);

    void setFilterEnabled(bool enabled);
    void setViewErrorsEnabled(bool enabled);
    bool branchCodeKeepsFocus() const;
    /// What the enabling rule looks at, for the state of the data source.
    ScreenFacts screenFacts(platform::data::DataSource& source);
    void startFinishedProductLine();
    /// Loads the items and the finished-product line of the current withdrawal, unless they
    /// are those already shown or a new item is being typed.
    void loadItemsOfCurrentWithdrawal();
    /// The items on show are the current withdrawal's exit posting: its number in its branch.
    bool itemsBelongToCurrentWithdrawal();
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

    void checkBeforeConfirming();
    void showItemsForExplosion();
    void refuseComponentsWithoutStockControl();
    /// The item pass: dates, origins, quantities and prices; answers the items' value total.
    double completeItems();
    /// The stock positions the item pass will read, as far as they are known before it.
    QList<erpclient::StockPositionRead> expectedStockReads();
    /// The product's stock control and those positions, planned to be read together.
    QList<erpclient::PlannedCall> firstConfirmationReads();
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
    void showErrorKey(const QString& key);
    void mergePostedChanges();
    void sendDeletion(const QVariant& headerChanges, const QVariant& lineChanges,
                      const QVariant& itemChanges, QDateTime& date, bool forced);
    void removeCurrentWithdrawal(QVariant& lineChanges, QVariant& itemChanges);
    /// Shows what refused the deletion; true when the clerk has it forced.
    bool handleRefusedDeletion(bool mayForce);
    /// After a refused deletion: the withdrawal back in the list with its lines, nothing pending.
    void emptyLineSets();
    void openHeaderForLineChange();
    /// The stock refusal of an answer, shown where it cannot be forced (the branch's rule, or a
    /// forced answer that still holds it), else put to the clerk: true when the clerk forces it.
    bool clerkForcesIrregularStock(bool mayForce);
    void restoreRefusedDeletion(const QString& withdrawal,
                                const platform::data::DataPacket& listBefore);
    /// The list as the filter dialog last asked for it, through CheckResultServ.
    platform::data::DataPacket requestListAsFiltered();

    /// Keys of the confirmation whose answer never came, the plain call's and the forced one's
    /// (a request of its own): a retry must not post it twice.
    QString confirmationKey_;
    QString forcedConfirmationKey_;
    /// What the forced call whose answer never came sent of the withdrawal.
    QByteArray forcedConfirmationRequest_;
    /// The withdrawal as a confirmation sends it: the change packets, the date, the product and
    /// the type.
    QByteArray confirmationRequest();
    /// While a refresh loads the list: the lines wait for the row it ends on.
    bool lineLoadHeld_ = false;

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
    /// Up from the start of an explosion or a rescale until it ends whole: the items it left
    /// must not be posted as they are.
    bool itemsHalfBuilt_ = false;
    /// Up while the header is being left: the items' own focus moves leave it once more.
    bool leavingHeader_ = false;
    /// Up while the branch chosen last has not passed its check.
    bool branchRefused_ = false;

    WithdrawalDateRules withdrawalDateRules();
    /// The finished products with a composition under a code (empty: all of them).
    void loadFinishedProducts(const QString& code);
    /// Header product codes and name from the current row of cdsProdAcabado.
    void takeFinishedProduct();
    /// Opens the finished-product line unless it is being changed, writes one field, posts.
    void writeFinishedProductLine(QLatin1StringView field, const QString& value);
    /// Shows the name of the type in medCdTipoReti; false when the type is not listed.
    bool showWithdrawalTypeName();
    /// Puts a browsed withdrawal into edit for an input that changes it; false, leaving it
    /// browsed, when the date window forbids altering it.
    bool editHeaderImplicitly();
    /// Abandons a lookup whose pick would put a forbidden withdrawal into edit.
    void refuseListThatWouldOpenAForbiddenWithdrawal();
    /// The header into edit for a lookup list; abandons when it may not be altered.
    void openHeaderForList();
    /// Runs qryAlmoxarifado for one warehouse of the branch, or for all when code is null.
    void openWarehouseQuery(const QString& code);
    /// Runs qryLocalizacao for one location of the typed warehouse, or for all when null.
    void openLocationQuery(const QString& code);
};

/// Creates the entry screen once, as a child of the host application, and shows it.
void CriaRetiProdAcab();
