#pragma once

#include "erpclient/TButtonFlat.h"
#include "erpclient/TMessages.h"
#include "erpclient/TReportDesignerDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"

#include <functional>

namespace erpclient {

/// Base report-parameter dialog: the screen's inputs go into `grbDadosRel`; `lblCodRel`
/// holds the report code whose definition the preview runs, `cbbReportNames` the reports
/// offered. The preview itself is done by the report engine, which installs itself with
/// setPreviewEngine (the engine lives above this library); before the report's queries run it
/// asks the dialog for their parameters through `rpddPadrao`.
class TfrmDadosGerRel : public platform::ui::Form {
public:
    using PreviewEngine = std::function<void(TfrmDadosGerRel& dialog)>;
    /// The titles of the report definitions found for a report code.
    using ReportTitles = std::function<QStringList(const QString& code)>;

    TfrmDadosGerRel(platform::ui::Application& application, const QString& name);

    platform::ui::Panel* panMenu;
    TButtonFlat *sbtPreview, *sbtFechar;
    platform::ui::Label *lblCodTela, *lblCodRel;
    platform::ui::GroupBox* grbDadosRel;
    platform::ui::Panel* panRelat;
    platform::ui::ListBox* cbbReportNames;
    TMessages msgPadrao; ///< also holds the keys the preview asks for (`Arq_Rel_Err`, ...)
    TReportDesignerDialog rpddPadrao;

    /// Lists in `cbbReportNames` the titles of the definitions of the code in `lblCodRel`.
    virtual void FormCreate();
    virtual void FormActivate();
    virtual void FormClose(platform::ui::CloseAction& action); ///< releases the dialog
    /// Hands the dialog to the report engine; a derived dialog checks its inputs first and
    /// calls this at its end.
    virtual void sbtPreviewClick();

    static void setPreviewEngine(PreviewEngine engine);
    static void setReportTitles(ReportTitles titles);

private:
    /// Enter on a focused command presses it.
    void FormKeyDown(int& key, platform::ui::ShiftState shift);
};

} // namespace erpclient
