#pragma once

#include "erpclient/TButtonFlat.h"
#include "erpclient/TCustomPageControl98.h"
#include "erpclient/TDBNavigator.h"
#include "erpclient/TMessages.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TabSheet.h"

#include <QMap>

namespace erpclient {

/// Base data-entry screen: a browse page with a grid over the main record set, a form page,
/// a toolbar and a menu with the standard commands, a record navigator and message tables.
///
/// A screen derives from it, sets `dtsPadrao`'s record set, adds its controls to the pages,
/// and overrides the handlers below; an override that keeps the base behaviour calls the
/// base handler first:
///
///     class TfrmRetProdAcab : public erpclient::TfrmPadrao {
///     public:
///         explicit TfrmRetProdAcab(platform::ui::Application& app)
///             : TfrmPadrao(app, "frmRetProdAcab") { dtsPadrao.setDataSet(&cdsRetiProdAcab); }
///         void sbtIncluirClick() override { TfrmPadrao::sbtIncluirClick(); ... }
///     };
///
/// Each toolbar command has a menu command of the same name with the prefix `mnu`
/// (`sbtIncluir` / `mnuIncluir`); both run the same handler and are enabled together
/// through setCommandEnabled.
class TfrmPadrao : public platform::ui::Form {
public:
    TfrmPadrao(platform::ui::Application& application, const QString& name);
    ~TfrmPadrao() override;

    // --- controls ------------------------------------------------------------------------
    platform::ui::Panel* panMenu;
    TButtonFlat *sbtIncluir, *sbtAlterar, *sbtExcluir, *sbtConfirmar, *sbtCancelar, *sbtProcurar,
        *sbtVerificar, *sbtImprimir;
    TDBNavigator* dbnPadrao;
    platform::ui::Label* lblCodTela;
    TCustomPageControl98* pgcPadrao;
    platform::ui::TabSheet *tshFolhaDados, *tshFormulario;
    platform::ui::DBGrid* dbgPadrao;
    platform::ui::Menu* mnuPadrao;
    platform::ui::MenuItem *mnuManutencao, *mnuIncluir, *mnuAlterar, *mnuExcluir, *mnuConfirmar,
        *mnuCancelar, *mnuProcurar, *mnuVerificar, *mnuImprimir;
    platform::ui::MenuItem *mnuPaginas, *mnuFolhaDados, *mnuFormulario;

    platform::data::DataSource dtsPadrao{QStringLiteral("dtsPadrao")};
    TMessages msgPadrao;    ///< the screen's own texts
    TMessages msgFrmPadrao; ///< the base screen's texts: `Excl`

    // --- handlers (bound by the base; derived screens override) ----------------------------
    virtual void FormCreate();
    virtual void FormClose(platform::ui::CloseAction& action);
    virtual void pgcPadraoChange();
    virtual void dtsPadraoStateChange();
    virtual void sbtIncluirClick();   ///< starts an insert in the main record set
    virtual void sbtAlterarClick();   ///< puts the current record into edit
    virtual void sbtExcluirClick();   ///< asks `Excl`; on Yes deletes the current record
    virtual void sbtConfirmarClick(); ///< posts the pending insert or edit
    virtual void sbtCancelarClick();  ///< cancels the pending insert or edit
    virtual void sbtProcurarClick();  ///< the search dialog over the main record set
    virtual void sbtVerificarClick(); ///< refresh: the screen's own; nothing here

    /// Enables a toolbar command and its menu command together.
    void setCommandEnabled(TButtonFlat* command, bool enabled);
    /// Enables a page and its menu command together.
    void setPageEnabled(platform::ui::TabSheet* page, bool enabled);

protected:
    /// The record set behind dtsPadrao; platform::Error when the screen set none.
    platform::data::RecordSet& mainRecordSet() const;

private:
    TButtonFlat* addCommand(const QString& name, const QString& caption, const QString& hint,
                            void (TfrmPadrao::*handler)());
    void showPageFromMenu(platform::ui::TabSheet* page);

    QMap<TButtonFlat*, platform::ui::MenuItem*> menuOfCommand_;
    QMap<platform::ui::TabSheet*, platform::ui::MenuItem*> menuOfPage_;
};

} // namespace erpclient
