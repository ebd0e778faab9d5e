#pragma once

#include "platform/data/DataSource.h"
#include "platform/ui/ToolButton.h"

#include <functional>

namespace erpclient {

/// Lookup button beside a code input. A click runs OnBeforePesq (the screen fills the record
/// set behind DataSource), then offers that record set's visible fields as a pick list under
/// Title; a pick runs OnAfterPesq with the record set on the picked row and puts the focus on
/// Associate. An empty record set shows EmptyError (when there is one) as information instead,
/// and runs no after handler.
class TBtnPesquisa : public platform::ui::ToolButton {
public:
    TBtnPesquisa();

    platform::ui::Control* Associate = nullptr; ///< the input it serves (placed beside it)
    QString Title;
    platform::data::DataSource* DataSource = nullptr;
    QString EmptyError;

    /// Sets what the button serves and lists, as a screen declares it in one line.
    void serve(platform::ui::Control* input, const QString& title,
               platform::data::DataSource* source, const QString& emptyError = {})
    {
        Associate = input;
        Title = title;
        DataSource = source;
        EmptyError = emptyError;
    }
    std::function<void()> OnBeforePesq;
    std::function<void()> OnAfterPesq;

    void clickDefault() override;
};

} // namespace erpclient
