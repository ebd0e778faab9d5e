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

    onCreate = [this] { FormCreate(); };
    onClose = [this](platform::ui::CloseAction& action) { FormClose(action); };
    sbtConfirma->onClick = [this] { sbtConfirmaClick(); };
    sbtCancel->onClick = [this] { sbtCancelClick(); };
}

void TfrmFiltroPadrao::FormCreate() {}

void TfrmFiltroPadrao::FormClose(platform::ui::CloseAction& action)
{
    action = platform::ui::CloseAction::Hide;
}

void TfrmFiltroPadrao::sbtConfirmaClick()
{
    setModalResult(platform::ui::DialogResult::Ok);
    close();
}

void TfrmFiltroPadrao::sbtCancelClick()
{
    setModalResult(platform::ui::DialogResult::Cancel);
    close();
}

} // namespace erpclient
