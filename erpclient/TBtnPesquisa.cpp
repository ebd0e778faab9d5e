#include "erpclient/TBtnPesquisa.h"

#include "erpclient/VisibleFields.h"
#include "platform/data/Abort.h"
#include "platform/data/RecordSet.h"
#include "platform/ui/Application.h"

namespace erpclient {

TBtnPesquisa::TBtnPesquisa()
{
    setHint(QStringLiteral("Pesquisar"));
}

void TBtnPesquisa::clickDefault()
{
    if (OnBeforePesq)
        OnBeforePesq();
    platform::data::RecordSet* rows = DataSource ? DataSource->dataSet() : nullptr;
    if (!rows)
        throw platform::Error(
            QStringLiteral("O botão de pesquisa %1 não tem fonte de dados.").arg(name()));
    platform::ui::Application& application = form()->application();
    if (!rows->active() || rows->isEmpty()) {
        // a button with no text of its own shows no empty box
        if (!EmptyError.isEmpty())
            application.showInfo(EmptyError);
        return;
    }
    const std::optional<int> picked =
        application.backend().pickList(Title, *rows, visibleFields(*rows));
    if (!picked)
        return;
    rows->moveTo(*picked);
    if (OnAfterPesq)
        OnAfterPesq();
    // the pick is checked as a typed code is, when the clerk leaves the input
    if (Associate && Associate->canFocus())
        Associate->setFocus();
}

} // namespace erpclient
