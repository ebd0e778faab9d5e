/*
 * Builds a report dialog's controls and routes its buttons and the Enter key to preview or close.
 * The engine and the source of report titles are two process-wide functions shared by all dialogs
 * and installed through the static setters. Titles are fetched once, when the dialog's create
 * event runs, so their source and the report code have to be in place by then; the engine is
 * looked up at each preview and may be installed later.
 */
#include "erpclient/TfrmDadosGerRel.h"

#include "platform/data/Abort.h"

namespace erpclient {

namespace {
TfrmDadosGerRel::PreviewEngine& previewEngine()
{
    // Function-local, so it is built on first use and a setter may run even during the static
    // initialisation of another source file. It starts out empty, which callers test for.
    static TfrmDadosGerRel::PreviewEngine engine;
    return engine;
}

TfrmDadosGerRel::ReportTitles& reportTitles()
{
    static TfrmDadosGerRel::ReportTitles titles;
    return titles;
}
} // namespace

TfrmDadosGerRel::TfrmDadosGerRel(platform::ui::Application& application, const QString& name)
    : Form(application, name)
{
    panMenu = add<platform::ui::Panel>(QStringLiteral("panMenu"));
    sbtPreview = panMenu->add<TButtonFlat>(QStringLiteral("sbtPreview"));
    sbtPreview->setHint(QStringLiteral("Visualizar"));
    sbtPreview->iconName = QStringLiteral("preview");
    sbtFechar = panMenu->add<TButtonFlat>(QStringLiteral("sbtFechar"));
    sbtFechar->setHint(QStringLiteral("Fechar"));
    sbtFechar->iconName = QStringLiteral("fechar");
    // the keyboard reaches the two commands, with Tab and with their mnemonics
    sbtPreview->setCaption(QStringLiteral("&Visualizar"));
    sbtFechar->setCaption(QStringLiteral("&Fechar"));
    sbtPreview->setTakesFocus(true);
    sbtFechar->setTakesFocus(true);
    keyPreview = true;
    onKeyDown = [this](Control&, int& key, platform::ui::ShiftState shift) {
        FormKeyDown(key, shift);
    };
    lblCodTela = panMenu->add<platform::ui::Label>(QStringLiteral("lblCodTela"));
    lblCodRel = panMenu->add<platform::ui::Label>(QStringLiteral("lblCodRel"));
    grbDadosRel = add<platform::ui::GroupBox>(QStringLiteral("grbDadosRel"));
    panRelat = add<platform::ui::Panel>(QStringLiteral("panRelat"));
    cbbReportNames = panRelat->add<platform::ui::ListBox>(QStringLiteral("cbbReportNames"));

    // The lambdas call virtual handlers when the event fires, not now, so overrides in a derived
    // dialog are reached although the base constructor does the binding.
    onCreate = [this] { FormCreate(); };
    onActivate = [this] { FormActivate(); };
    onClose = [this](platform::ui::CloseAction& action) { FormClose(action); };
    sbtPreview->onClick = [this] { sbtPreviewClick(); };
    sbtFechar->onClick = [this] { close(); };
}

void TfrmDadosGerRel::FormCreate()
{
    // Without a title source the list stays as it is, and the dialog can still be previewed.
    if (!reportTitles())
        return;
    cbbReportNames->setItems(reportTitles()(lblCodRel->caption()));
    if (!cbbReportNames->items().isEmpty())
        cbbReportNames->setItemIndex(0);
}

void TfrmDadosGerRel::FormActivate() {}

void TfrmDadosGerRel::FormKeyDown(int& key, platform::ui::ShiftState shift)
{
    // Enter with Ctrl or Alt, or with the focus on an input, passes through unchanged.
    if (key != platform::ui::Key::Enter || shift.ctrl || shift.alt)
        return;
    Control* focused = activeControl();
    if (focused != sbtPreview && focused != sbtFechar)
        return;
    // Cleared before the command runs, because the preview can throw and the key would then still
    // read as Enter.
    key = 0;
    focused == sbtPreview ? sbtPreviewClick() : close();
}

void TfrmDadosGerRel::FormClose(platform::ui::CloseAction& action)
{
    action = platform::ui::CloseAction::Free;
}

void TfrmDadosGerRel::sbtPreviewClick()
{
    if (!previewEngine())
        throw platform::Error(QStringLiteral("Visualização de relatórios não disponível."));
    previewEngine()(*this);
}

void TfrmDadosGerRel::setPreviewEngine(PreviewEngine engine)
{
    previewEngine() = std::move(engine);
}

void TfrmDadosGerRel::setReportTitles(ReportTitles titles)
{
    reportTitles() = std::move(titles);
}

} // namespace erpclient
