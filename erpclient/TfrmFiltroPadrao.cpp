/*
 * Runs a modal filter dialog from the keyboard or its two buttons. Enter walks through the inputs
 * and finally confirms, ending in the same virtual click handlers as the mouse, so checks added in
 * an override cover both ways. Those handlers set the modal result and close; the close handler
 * then hides the dialog and puts the focus back on the first input for the next showing.
 */
#include "erpclient/TfrmFiltroPadrao.h"

namespace erpclient {

TfrmFiltroPadrao::TfrmFiltroPadrao(platform::ui::Application& application, const QString& name)
    : Form(application, name)
{
    grbFiltroPadrao = add<platform::ui::GroupBox>(QStringLiteral("grbFiltroPadrao"));
    panBotoes = add<platform::ui::Panel>(QStringLiteral("panBotoes"));
    sbtConfirma = panBotoes->add<TButtonFlat>(QStringLiteral("sbtConfirma"));
    sbtConfirma->setCaption(QStringLiteral("&Confirmar"));
    sbtConfirma->setHint(QStringLiteral("Confirmar"));
    sbtCancel = panBotoes->add<TButtonFlat>(QStringLiteral("sbtCancel"));
    sbtCancel->setCaption(QStringLiteral("C&ancelar"));
    sbtCancel->setHint(QStringLiteral("Cancelar"));
    lblCodTela = panBotoes->add<platform::ui::Label>(QStringLiteral("lblCodTela"));

    // the keyboard reaches the buttons, after the inputs
    sbtConfirma->setTakesFocus(true);
    sbtCancel->setTakesFocus(true);
    keyPreview = true;
    onKeyDown = [this](Control&, int& key, platform::ui::ShiftState shift) {
        FormKeyDown(key, shift);
    };
    onCreate = [this] { FormCreate(); };
    onClose = [this](platform::ui::CloseAction& action) { FormClose(action); };
    sbtConfirma->onClick = [this] { sbtConfirmaClick(); };
    sbtCancel->onClick = [this] { sbtCancelClick(); };
}

void TfrmFiltroPadrao::FormCreate() {}

void TfrmFiltroPadrao::FormKeyDown(int& key, platform::ui::ShiftState shift)
{
    if (key != platform::ui::Key::Enter || shift.ctrl || shift.alt)
        return;
    Control* focused = activeControl();
    if (focused == sbtConfirma || focused == sbtCancel) {
        key = 0;
        // Dispatched here rather than left to the input rule below, which would turn Enter on a
        // button into a Tab or, on Cancel, possibly into a confirmation.
        focused == sbtConfirma ? sbtConfirmaClick() : sbtCancelClick();
        return;
    }
    // With inputs A and B, Enter on A becomes Tab because B comes next; on B the next stop is
    // sbtConfirma, so it confirms. This needs sbtConfirma to be the tab stop right after the last
    // input: a focusable control placed between them would receive the focus instead.
    if (nextTabStop(focused) != sbtConfirma) {
        key = platform::ui::Key::Tab;
        return;
    }
    // the last input: Confirmar is the default button, and its checks cover every input
    key = 0;
    sbtConfirmaClick();
}

void TfrmFiltroPadrao::FormClose(platform::ui::CloseAction& action)
{
    action = platform::ui::CloseAction::Hide;
    // the next showing starts at the first input, not on the button that closed this one
    if (activeControl() == sbtConfirma || activeControl() == sbtCancel)
        if (Control* first = firstTabStop(*grbFiltroPadrao))
            focusControl(first);
}

void TfrmFiltroPadrao::sbtConfirmaClick()
{
    // Set before close(), so the result is in place for whatever closing triggers. An override
    // that returns without reaching this keeps the dialog open.
    setModalResult(platform::ui::DialogResult::Ok);
    close();
}

void TfrmFiltroPadrao::sbtCancelClick()
{
    setModalResult(platform::ui::DialogResult::Cancel);
    close();
}

} // namespace erpclient
