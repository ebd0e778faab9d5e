#pragma once

#include "Cli_Est59100/WithdrawalListFilter.h"
#include "collaborators/SharedClientLibrary.h"
#include "platform/data/DataSource.h"
#include "platform/data/RecordSet.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"

class WithdrawalListOwner;

/// The filter dialog "Filtro Produto Acabado" (EST59100): which withdrawals of the entry
/// screen's branch are listed, one finished product or all, a date range or every date.
/// Confirming asks the server for the list and loads it into the entry screen (its
/// WithdrawalListOwner), so the dialog works only while the entry screen exists. Closing only hides
/// it: its entries stay for the entry screen's refresh and for the next entry screen.
///
/// Member definitions: TfrmFiltroProdAcab.cpp (handlers), TfrmFiltroProdAcabLayout.cpp
/// (controls, record set, messages).
class TfrmFiltroProdAcab : public erpclient::TfrmFiltroPadrao {
public:
    explicit TfrmFiltroProdAcab(platform::ui::Application& application);
    ~TfrmFiltroProdAcab() override;

    /// Finished products with a composition: the product check and the lookup list.
    platform::data::RecordSet cdsProdAcabado{QStringLiteral("cdsProdAcabado")};
    platform::data::DataSource dtsProdAcabado{QStringLiteral("dtsProdAcabado"), &cdsProdAcabado};

    platform::ui::GroupBox* grbDados;
    platform::ui::Label* lblProdAcab;
    platform::ui::MaskEdit* medProcAcab;
    erpclient::TBtnPesquisa* btnProdAcab;
    platform::ui::Edit* edtProdAcab;
    platform::ui::GroupBox* GroupBox1;
    platform::ui::Label *lblLancIni, *lblLancFim;
    erpclient::TDateEditPlus *depLancIni, *depLancFim;

    // --- handlers ------------------------------------------------------------------------
    void FormCreate() override;
    void FormActivate();
    void sbtConfirmaClick() override;
    void sbtCancelClick() override;
    void medProcAcabExit();
    void medProcAcabChange();
    void depLancIniExit();
    void depLancFimExit();
    void btnProdAcabBeforePesq();
    void btnProdAcabAfterPesq();
    /// A typed product must be a finished product with a composition; blank passes.
    void Vd_ProdAcabado(bool final);
    /// Each date typed must be a date; when final, a range needs both ends in order.
    void Vd_Datas(bool final);

    /// The list request the entries make now (the entry screen's refresh asks this too).
    WithdrawalListFilter listFilter() const;

private:
    void declareControls();
    void declareDataSet();
    void declareMessages();
    /// Binds every handler of the dialog to its control's event, in one place.
    void bindEvents();

    /// The entry screen the dialog serves; platform::Error when it is not open.
    WithdrawalListOwner& listOwner() const;
    void resetDates();
};

/// Opens the filter dialog of the list of withdrawals modally (made once per module load);
/// true when it was confirmed, the list then being loaded into the entry screen.
bool CriaFiltroRetProd();
