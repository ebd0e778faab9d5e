/*
 * Assembles the standard data-entry screen and keeps its commands in step with the main record
 * set. A toolbar button and its menu item are made as a pair and recorded in a map, which later
 * lets both be enabled together; pages and their menu items are paired in the same way. Clicks go
 * through virtual handlers to the record set behind dtsPadrao, whose state changes come back and
 * decide which commands are available. The derived screen has to attach that record set before a
 * command that uses it runs.
 */
#include "erpclient/TfrmPadrao.h"

#include "erpclient/Pesquisas.h"
#include "platform/data/Abort.h"
#include "platform/data/RecordSet.h"
#include "platform/ui/Application.h"

namespace erpclient {

using platform::data::RecordState;
using platform::ui::DialogResult::Yes;

TfrmPadrao::TfrmPadrao(platform::ui::Application& application, const QString& name)
    : Form(application, name)
{
    // The key has to match the one sbtExcluirClick asks for, or deleting would raise an error
    // instead of a question.
    msgFrmPadrao.Messages = {QStringLiteral("Excl|Confirma a exclusão do registro?")};

    mnuPadrao = add<platform::ui::Menu>(QStringLiteral("mnuPadrao"));
    setMenu(mnuPadrao);
    mnuManutencao = mnuPadrao->add<platform::ui::MenuItem>(QStringLiteral("mnuManutencao"));
    mnuManutencao->setCaption(QStringLiteral("&Manutenção"));

    // This panel and mnuManutencao must both exist before the first addCommand, which adds a child
    // to each of them.
    panMenu = add<platform::ui::Panel>(QStringLiteral("panMenu"));
    sbtIncluir = addCommand(QStringLiteral("Incluir"), QStringLiteral("&Incluir"),
                            QStringLiteral("Incluir"), &TfrmPadrao::sbtIncluirClick);
    sbtAlterar = addCommand(QStringLiteral("Alterar"), QStringLiteral("&Alterar"),
                            QStringLiteral("Alterar"), &TfrmPadrao::sbtAlterarClick);
    sbtExcluir = addCommand(QStringLiteral("Excluir"), QStringLiteral("&Excluir"),
                            QStringLiteral("Excluir"), &TfrmPadrao::sbtExcluirClick);
    sbtConfirmar = addCommand(QStringLiteral("Confirmar"), QStringLiteral("&Confirmar"),
                              QStringLiteral("Confirmar"), &TfrmPadrao::sbtConfirmarClick);
    sbtCancelar = addCommand(QStringLiteral("Cancelar"), QStringLiteral("Ca&ncelar"),
                             QStringLiteral("Cancelar"), &TfrmPadrao::sbtCancelarClick);
    sbtProcurar = addCommand(QStringLiteral("Procurar"), QStringLiteral("&Procurar"),
                             QStringLiteral("Procurar"), &TfrmPadrao::sbtProcurarClick);
    sbtVerificar = addCommand(QStringLiteral("Verificar"), QStringLiteral("&Verificar"),
                              QStringLiteral("Atualizar"), &TfrmPadrao::sbtVerificarClick);
    // the screen binds printing itself
    sbtImprimir = addCommand(QStringLiteral("Imprimir"), QStringLiteral("I&mprimir"),
                             QStringLiteral("Imprimir"), nullptr);
    // Filled from the map, so these lines must stay after the addCommand calls; an earlier lookup
    // would give null.
    mnuIncluir = menuOfCommand_.value(sbtIncluir);
    mnuAlterar = menuOfCommand_.value(sbtAlterar);
    mnuExcluir = menuOfCommand_.value(sbtExcluir);
    mnuConfirmar = menuOfCommand_.value(sbtConfirmar);
    mnuCancelar = menuOfCommand_.value(sbtCancelar);
    mnuProcurar = menuOfCommand_.value(sbtProcurar);
    mnuVerificar = menuOfCommand_.value(sbtVerificar);
    mnuImprimir = menuOfCommand_.value(sbtImprimir);
    dbnPadrao = panMenu->add<TDBNavigator>(QStringLiteral("dbnPadrao"));
    // The navigator and the grid are tied to the data source, not to a record set, so both can be
    // wired here before the derived screen attaches its rows.
    dbnPadrao->DataSource = &dtsPadrao;
    lblCodTela = panMenu->add<platform::ui::Label>(QStringLiteral("lblCodTela"));

    pgcPadrao = add<TCustomPageControl98>(QStringLiteral("pgcPadrao"));
    tshFolhaDados = pgcPadrao->add<platform::ui::TabSheet>(QStringLiteral("tshFolhaDados"));
    tshFolhaDados->setCaption(QStringLiteral("Folha de Dados"));
    tshFormulario = pgcPadrao->add<platform::ui::TabSheet>(QStringLiteral("tshFormulario"));
    tshFormulario->setCaption(QStringLiteral("Formulário"));
    dbgPadrao = tshFolhaDados->add<platform::ui::DBGrid>(QStringLiteral("dbgPadrao"));
    dbgPadrao->setDataSource(&dtsPadrao);
    dbgPadrao->setReadOnly(true);

    mnuPaginas = mnuPadrao->add<platform::ui::MenuItem>(QStringLiteral("mnuPaginas"));
    mnuPaginas->setCaption(QStringLiteral("&Exibir"));
    mnuFolhaDados = mnuPaginas->add<platform::ui::MenuItem>(QStringLiteral("mnuFolhaDados"));
    // Copies the tab's caption as it is now; a screen that renames the tab later has to rename
    // this item as well.
    mnuFolhaDados->setCaption(tshFolhaDados->caption());
    mnuFolhaDados->onClick = [this] { showPageFromMenu(tshFolhaDados); };
    mnuFormulario = mnuPaginas->add<platform::ui::MenuItem>(QStringLiteral("mnuFormulario"));
    mnuFormulario->setCaption(tshFormulario->caption());
    mnuFormulario->onClick = [this] { showPageFromMenu(tshFormulario); };
    // A page added by a derived screen is not in this map, so it gets no check mark and
    // setPageEnabled affects the page alone.
    menuOfPage_ = {{tshFolhaDados, mnuFolhaDados}, {tshFormulario, mnuFormulario}};

    onCreate = [this] { FormCreate(); };
    onClose = [this](platform::ui::CloseAction& action) { FormClose(action); };
    pgcPadrao->onChange = [this] { pgcPadraoChange(); };
    dtsPadrao.onStateChange = [this](platform::data::DataSource&) { dtsPadraoStateChange(); };
}

TfrmPadrao::~TfrmPadrao() = default;

// One name yields the whole pair: "Incluir" gives the button sbtIncluir, the menu item mnuIncluir
// and the icon "incluir". The handler is a pointer to a virtual member, so calling it runs the
// derived screen's override.
TButtonFlat* TfrmPadrao::addCommand(const QString& name, const QString& caption,
                                    const QString& hint, void (TfrmPadrao::*handler)())
{
    auto* button = panMenu->add<TButtonFlat>(QStringLiteral("sbt") + name);
    button->setHint(hint);
    button->iconName = name.toLower();
    auto* item = mnuManutencao->add<platform::ui::MenuItem>(QStringLiteral("mnu") + name);
    item->setCaption(caption);
    item->setHint(hint);
    // A null handler leaves both halves unbound; a screen that supplies its own action must bind
    // the button and the menu item separately.
    if (handler) {
        button->onClick = [this, handler] { (this->*handler)(); };
        item->onClick = [this, handler] { (this->*handler)(); };
    }
    menuOfCommand_.insert(button, item);
    return button;
}

void TfrmPadrao::setCommandEnabled(TButtonFlat* command, bool enabled)
{
    command->setEnabled(enabled);
    // value() gives null for a button without a menu item, so a screen's extra buttons can be
    // passed here too.
    if (platform::ui::MenuItem* item = menuOfCommand_.value(command))
        item->setEnabled(enabled);
}

void TfrmPadrao::setPageEnabled(platform::ui::TabSheet* page, bool enabled)
{
    page->setEnabled(enabled);
    if (platform::ui::MenuItem* item = menuOfPage_.value(page))
        item->setEnabled(enabled);
}

void TfrmPadrao::showPageFromMenu(platform::ui::TabSheet* page)
{
    pgcPadrao->SetActivePage(page);
    // Refreshes the check marks directly, without relying on SetActivePage to fire onChange; a
    // second refresh would give the same marks.
    pgcPadraoChange();
}

platform::data::RecordSet& TfrmPadrao::mainRecordSet() const
{
    // Checked at each use rather than at construction, because the derived screen attaches its
    // record set after the base constructor has finished.
    platform::data::RecordSet* rows = dtsPadrao.dataSet();
    if (!rows)
        throw platform::Error(QStringLiteral("A tela %1 não tem registro principal.").arg(name()));
    return *rows;
}

void TfrmPadrao::FormCreate()
{
    pgcPadrao->SetActivePage(tshFolhaDados);
    pgcPadraoChange();
    // Sets the starting availability of the commands, which would otherwise wait for the first
    // state change.
    dtsPadraoStateChange();
}

void TfrmPadrao::FormClose(platform::ui::CloseAction& action)
{
    action = platform::ui::CloseAction::Free;
}

void TfrmPadrao::pgcPadraoChange()
{
    // Goes over all paired pages, so the mark is cleared on the page being left as well as set on
    // the new one.
    for (auto it = menuOfPage_.cbegin(); it != menuOfPage_.cend(); ++it)
        it.value()->setChecked(pgcPadrao->activePage() == it.key());
}

void TfrmPadrao::dtsPadraoStateChange()
{
    const RecordState state = dtsPadrao.state();
    const bool browsing = state == RecordState::Browse;
    const bool editing = state == RecordState::Insert || state == RecordState::Edit;
    // The null test comes first because a screen may have no record set attached yet; that counts
    // as having no records.
    const bool hasRecords = dtsPadrao.dataSet() && !dtsPadrao.dataSet()->isEmpty();
    // Browsing and editing exclude each other. Browsing an empty set leaves Incluir and Verificar
    // enabled; with rows, Alterar, Excluir, Procurar and Imprimir join them. During an insert or
    // edit just Confirmar and Cancelar remain, and in other states all eight are off.
    setCommandEnabled(sbtIncluir, browsing);
    setCommandEnabled(sbtAlterar, browsing && hasRecords);
    setCommandEnabled(sbtExcluir, browsing && hasRecords);
    setCommandEnabled(sbtConfirmar, editing);
    setCommandEnabled(sbtCancelar, editing);
    setCommandEnabled(sbtProcurar, browsing && hasRecords);
    setCommandEnabled(sbtVerificar, browsing);
    setCommandEnabled(sbtImprimir, browsing && hasRecords);
    // Navigation is blocked while an insert or edit is pending, so the user must first confirm or
    // cancel it.
    dbnPadrao->setEnabled(browsing);
}

void TfrmPadrao::sbtIncluirClick()
{
    mainRecordSet().insert();
}

void TfrmPadrao::sbtAlterarClick()
{
    mainRecordSet().edit();
}

void TfrmPadrao::sbtExcluirClick()
{
    platform::data::RecordSet& rows = mainRecordSet();
    // Tested before the question, so the user is not asked to confirm a deletion with nothing to
    // delete.
    if (rows.isEmpty())
        return;
    // An answer other than Yes, including a dialog closed without choosing it, leaves the record
    // in place.
    if (msgFrmPadrao.ShowMsg(QStringLiteral("Excl"), MsgDlgType::Confirmation,
                             platform::ui::Buttons::YesNo) != Yes)
        return;
    rows.remove();
}

void TfrmPadrao::sbtConfirmarClick()
{
    // Once the record set leaves its editing state, the data source's state event re-enables the
    // browsing commands, so nothing is switched here by hand.
    mainRecordSet().post();
}

void TfrmPadrao::sbtCancelarClick()
{
    mainRecordSet().cancel();
}

void TfrmPadrao::sbtProcurarClick()
{
    Procura(mainRecordSet());
}

void TfrmPadrao::sbtVerificarClick() {}

} // namespace erpclient
