#pragma once

#include "collaborators/SharedClientLibrary.h"
#include "platform/data/DataSource.h"
#include "platform/data/RecordSet.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/RadioButton.h"

class ReportSource;

/// The report dialog "Retirada para Produto Acabado" (EST59400, report EST592): branch,
/// product range, warehouse, location, withdrawal dates and types of the printed list of
/// withdrawals. It reaches the entry screen (its branch, list and server connection), so it
/// works only while the entry screen exists. Closing releases it.
///
/// Member definitions: TfrmRelRetProdAcab.cpp (creation, activation, input handlers),
/// TfrmRelRetProdAcabPreview.cpp (preview checks and query parameters),
/// TfrmRelRetProdAcabLayout.cpp (controls, record sets, queries, messages).
class TfrmRelRetProdAcab : public erpclient::TfrmDadosGerRel {
public:
    explicit TfrmRelRetProdAcab(platform::ui::Application& application);
    ~TfrmRelRetProdAcab() override;

    // --- record sets and queries -------------------------------------------------------------
    platform::data::RecordSet cdsParamFilial{QStringLiteral("cdsParamFilial")};
    /// Copy of the entry screen's list of withdrawals, taken at creation.
    platform::data::RecordSet cdsDadosRel{QStringLiteral("cdsDadosRel")};
    platform::data::DataSource dtsDadosRel{QStringLiteral("dtsDadosRel"), &cdsDadosRel};
    erpclient::TADOIBQuery qryFilial{QStringLiteral("qryFilial")};
    erpclient::TADOIBQuery qryProduto{QStringLiteral("qryProduto")};
    erpclient::TADOIBQuery qryAlmoxarifado{QStringLiteral("qryAlmoxarifado")};
    erpclient::TADOIBQuery qryLocalizacao{QStringLiteral("qryLocalizacao")};
    erpclient::TADOIBQuery qryTipoReti{QStringLiteral("qryTipoReti")};
    platform::data::DataSource dtsFilial{QStringLiteral("dtsFilial"), &qryFilial.recordSet()};
    platform::data::DataSource dtsProduto{QStringLiteral("dtsProduto"), &qryProduto.recordSet()};
    platform::data::DataSource dtsAlmoxarifado{QStringLiteral("dtsAlmoxarifado"),
                                               &qryAlmoxarifado.recordSet()};
    platform::data::DataSource dtsLocalizacao{QStringLiteral("dtsLocalizacao"),
                                              &qryLocalizacao.recordSet()};
    platform::data::DataSource dtsTipoReti{QStringLiteral("dtsTipoReti"), &qryTipoReti.recordSet()};

    // --- inputs (in grbDadosRel, top to bottom) ------------------------------------------------
    platform::ui::Label *lblFilial, *lblProdIni, *lblProdFin, *lblAlmox, *lblLocalizacao;
    platform::ui::MaskEdit *medCdFilial, *medProdIni, *medProdFin, *medAlmox, *medLocalizacao;
    erpclient::TBtnPesquisa *btpFilial, *btnPesqProdIni, *btnPesqProdFin, *btnPesqAlmox,
        *btnPesqLocal;
    platform::ui::Edit *edtNmFilial, *edtNmProdIni, *edtNmProdFin, *edtNmAlmox, *edtNmLocalizacao;
    platform::ui::GroupBox* grbData;
    platform::ui::Label *lblDtRetIni, *lblDtRetFin;
    erpclient::TDateEditPlus *depDtRetIni, *depDtRetFin;
    platform::ui::GroupBox* grbTipoReti;
    platform::ui::RadioButton *rdbTodosReti, *rdbListaReti;
    erpclient::TButtonFlat* btnPesqTipoReti;

    // --- handlers ----------------------------------------------------------------------------
    void FormCreate() override;
    void FormActivate() override;
    void FormClose(platform::ui::CloseAction& action) override;
    void medCdFilialChange();
    void medCdFilialExit();
    void btpFilialBeforePesq();
    void btpFilialAfterPesq();
    void medProdIniChange();
    void medProdFinChange();
    void medProdIniExit();
    void medProdFinExit();
    void btnPesqProdIniBeforePesq();
    void btnPesqProdIniAfterPesq();
    void btnPesqProdFinBeforePesq();
    void btnPesqProdFinAfterPesq();
    void medAlmoxChange();
    void medAlmoxExit();
    void btnPesqAlmoxBeforePesq();
    void btnPesqAlmoxAfterPesq();
    void medLocalizacaoChange();
    void medLocalizacaoExit();
    void btnPesqLocalBeforePesq();
    void btnPesqLocalAfterPesq();
    void rdbTodosRetiClick();
    void rdbListaRetiClick();
    void btnPesqTipoRetiClick();
    void depDtRetIniExit();
    void depDtRetFinExit();
    /// Checks every input as a whole, then hands the dialog to the report engine.
    void sbtPreviewClick() override;
    /// Gives the report's queries the values of the parameters they use.
    void rpddPadraoBeforeGetQueryParams(erpclient::ReportParamList& params);

    // --- checks ------------------------------------------------------------------------------
    /// A product typed and changed since its lookup must exist; its name is shown.
    void Vd_Produto(platform::ui::MaskEdit& input, platform::ui::Edit& name, bool changed);
    /// On leaving (final false) a date typed must be a date; final: it must be given.
    void Vd_Datas(erpclient::TDateEditPlus& input, bool final);
    /// Both dates given: the final one may not lie before the initial one.
    void Vd_DataIniFin();

    /// The upper bound of the product range handed to the report.
    QString finalProductBound() const;

private:
    void declareControls();
    void declareDataSets();
    void declareQueries();
    void declareMessages();
    void bindEvents();

    /// The entry screen the dialog serves; platform::Error when it is not open.
    ReportSource& entryScreen() const;
    /// Focus on the input, the key's text as an error, and the silent abort.
    [[noreturn]] void report(platform::ui::Control& input, const QString& key);
    void openProductQuery(const QString& code);
    void openWarehouseQuery(const QVariant& code);
    void openLocationQuery(const QVariant& code);
    void setWarehouseInputsEnabled(bool enabled);
    void setLocationInputsEnabled(bool enabled);
};

/// Opens the report dialog modally; returns when it has closed.
void CriaRelProdAcab();
/// Releases the report dialog if it exists (the entry screen closes).
void LiberaRelProdAcab();
